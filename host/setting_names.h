// The settings read from the environment beside the machine's, each where it is used.
#pragma once

constexpr const char* screenshot_setting = "QTV_SCREENSHOT";
constexpr const char* comspec_setting = "COMSPEC";                          // qtv-command beside qtv when unset
constexpr const char* display_settings[] = {"DISPLAY", "WAYLAND_DISPLAY"};  // qtv-command's DOSBox window
// The descriptor on which qtv-command tells qtv why the game did not start;
// qtv sets it for its own qtv-command only, which takes it out of the game's environment.
constexpr const char* reason_channel_setting = "QTV_REASON_FD";
