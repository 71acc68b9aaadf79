/*
 * Keeps one clsParameters in a function-local static, so returned references stay valid until
 * exit.
 */
#include "session/clsParameters.h"

namespace session {

clsParameters& SharedParameters() {
    static clsParameters parameters;
    return parameters;
}

} // namespace session
