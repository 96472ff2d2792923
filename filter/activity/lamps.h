#pragma once
// The status bar's two lamps: which one, and the image it shows.
namespace vorna::activity {

enum class Lamp { Client, Server };  // pic_led_sd, pic_led_rd
enum class LampImage { Idle = 0, Activity = 1, Error = 2 };

}  // namespace vorna::activity
