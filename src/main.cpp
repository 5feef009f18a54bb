#include "platform/startup.h"

int main(int argc, char** argv) { start_program(argc, argv); }
