/*
 * Throws the error number as an exception, so callers never regain control.
 */
#include "app/run_time_error.h"

namespace app {

void StopWithRunTimeError(int code) {
  throw RunTimeError{code};
}

}  // namespace app
