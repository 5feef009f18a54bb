/*
 * Hands on requests for pending updates and status redraws to other modules.
 */
#include "player/state_requests.h"

#include "ui/screen.h"
#include "world/map_services.h"

void request_pending_updates()
{
    if (process_pending_updates_hook) process_pending_updates_hook();
}

void request_status_item(int kind) { map_refresh_status_item(kind); }
