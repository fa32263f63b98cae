// The line protocol between the stand-in device-communication library and the simulated
// network device: one request line, one answer line, over TCP.
//
//   SELECT <community in hex>      -> <code>
//   B|I|S <attribute> <index>      -> 0 <value>  |  <code>
//   TRAYCOUNT | TRAYCOUNTEX        -> 0 <count>  |  <code>
//   TRAY | TRAYEX <index>          -> 0 <width>|<length>|<medium code>|<type name>|<colour name>
//
// Codes are the library's result codes: 0 success, 8 success with a warning, 2 unknown
// attribute, 4 community refused.
#pragma once

namespace KwAdcProto {

constexpr int kOk = 0;
constexpr int kUnknown = 2;
constexpr int kNotReached = 3;
constexpr int kRefused = 4;
constexpr int kTimeout = 5;
constexpr int kMalformed = 6;
constexpr int kCut = 7;
constexpr int kWarning = 8;

}  // namespace KwAdcProto
