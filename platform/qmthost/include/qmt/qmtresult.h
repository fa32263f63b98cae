// Result codes of the management host's plug-in framework. Every operation answers 0 on success or
// one of these negative codes.
#pragma once

#define QMT_API __attribute__((visibility("default")))

enum : int {
    QMT_OK = 0,
    QMT_E_NO_MODEL = -1,            // no model for the product id
    QMT_E_NULL_ARG = -2,            // a required argument is null
    QMT_E_NO_MEMORY = -3,           // memory exhausted
    QMT_E_UNSUPPORTED = -5,         // driver type, driver job type or interface id not served
    QMT_E_NO_TRAY = -9202,          // the device lacks the tray
    QMT_E_INVALID = -9204,          // invalid key use or value
    QMT_E_KEY_NOT_HANDLED = -9205,  // key not handled
    QMT_E_NO_DEVICE_INFO = -9206,   // the device's management data has not been read
    QMT_E_DEVICE_UNREACHABLE = -9210,  // no device answers at the address
    QMT_E_DEVICE_ANSWER = -9211,       // the device's answer is missing or malformed
    QMT_E_NO_DRIVER_INFO = -9231,   // no driver information held
    QMT_E_KEY_NOT_THIS_WAY = -9233, // the key cannot be read or written this way
    QMT_E_RANGE = -9234,            // value out of range
    QMT_E_NOT_INSTALLED = -9240,    // no installed driver for the printer name
    QMT_E_STORE_IO = -9241,         // the driver's settings could not be read or written
    QMT_E_READ_ONLY = -9242,        // the driver information was opened read-only
    QMT_E_LOADED_DEFAULTS = -9243,  // Load: nothing saved yet, defaults loaded (counts as opened)
    QMT_E_BUFFER_SMALL = -9244,     // text buffer too small; the length tells the size needed
    QMT_E_DRIVER_REFUSED = -9245,   // the driver library refused the value
    QMT_E_NOT_SET = -9246,          // the driver holds no such setting
    QMT_E_BAD_ADDRESS = -9247,      // a network address text that is not an address
    QMT_E_NOT_PROVIDED = -9250,     // an operation this framework build does not provide
};
