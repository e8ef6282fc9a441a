#pragma once

// Enumerations of the service bus. Each has a fixed 32-bit unsigned underlying type, so
// templates tell them apart by type and they travel as one 32-bit word.
namespace XPB {

// Result code of a message: 0x202 for an answer with valid data, any other value names the
// reason a request failed. Codes the bus does not name are carried unchanged.
enum ResultType : unsigned int {
  RESULT_OK = 0,
  RESULT_FAILED = 1,
  RESULT_NOT_CONNECTED = 2,
  RESULT_TIMEOUT = 3,
  RESULT_INVALID_PARAMETER = 4,
  RESULT_NOT_SUPPORTED = 5,
  RESULT_BUSY = 6,
  RESULT_DATA_INVALID = 0x201,
  RESULT_DATA_VALID = 0x202
};

// State of an attribute value; 2 means the value is valid.
enum DataStateType : unsigned int {
  DATA_STATE_UNKNOWN = 0,
  DATA_STATE_INVALID = 1,
  DATA_STATE_VALID = 2
};

enum RequestType : unsigned int { REQUEST_TYPE_REQUEST = 256 };

enum Command : unsigned int { COMMAND_INVOKE = 7 };

}  // namespace XPB
