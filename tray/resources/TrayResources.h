// Resource numbers of the tray companion (icons), shared by its resource
// script (apps/resources/tray.rc) and the code.
#pragma once

#define ZSR_ICON_PROGRAM 1
#define ZSR_ICON_UPLOAD_FIRST 10    // 10 idle, 11 busy, 12 initial
#define ZSR_ICON_DOWNLOAD_FIRST 20  // 20 idle, 21 busy, 22 initial
#define ZSR_ICON_LOG_WINDOW 30
