// The configuration window's measures in pixels, which the Win32 and the Qt
// window share so that both look alike: the client area and its bands, the
// log pages' status bar and the fonts.
#pragma once

namespace zsr::config {

inline constexpr int kClientWidth = 454;
inline constexpr int kClientHeight = 273;
inline constexpr int kBorder = 5;
inline constexpr int kStatusGroupHeight = 37;
inline constexpr int kButtonRowHeight = 39;

// The status bar under each log list: two panels, the first one telling
// why the log could not be read.
inline constexpr int kLogStatusHeight = 20;
inline constexpr int kLogStatusPanelWidths[] = {370, 50};

// Tahoma of this character height, bold for the version labels; the service
// status in a larger bold.
inline constexpr int kWindowFontPixels = 9;
inline constexpr int kStatusFontPixels = 11;

}  // namespace zsr::config
