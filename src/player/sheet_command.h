#pragma once
// The character sheet screen ('C').

void character_sheet_command();
