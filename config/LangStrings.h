// The window's message list, fetched by index: the status texts of the
// service poll and the texts of the link test's boxes.
#pragma once

#include <array>
#include <string>

namespace zsr::config {

enum LangString : size_t {
    kServiceStopped = 0,
    kServiceRunning = 1,
    kServicePaused = 2,
    kServiceNotInstalled = 3,
    kServiceNotAvailable = 4,
    kScriptAccessible = 5,
    kScriptNotAccessible = 6,
    kErrorMessage = 7,
    kCode = 8,
};

inline const std::array<std::string, 9> LangStrings = {
    "The service is stoped [STOP]",
    "The service is running [RUNNING]",
    "The service is paused [PAUSE]",
    "The service is not installed",
    "The service is not available !",
    "The PHP script is accesible !",
    "The PHP script is NOT accesible !",
    "Error message: ",
    "Code: ",
};

// Said once, as the window opens, to a user whom the system refuses the
// settings file: the boxes then stay empty rather than show defaults.
inline constexpr char kSettingsNeedAdministrator[] = "The settings need administrator rights !";

// Captions the window's boxes carry.
inline constexpr char kWindowCaption[] = "ZOFA - Sentrel - by Kelbrook";
inline constexpr char kProgramTitle[] = "ZOFASentrelConfig";

}  // namespace zsr::config
