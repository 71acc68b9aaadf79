/*
 * Keeps one function-local search object for all callers; its lambda reads HemoConnection when
 * invoked, not when built.
 */
#include "CodeSearch.h"

#include "platform/components/Brenmark_clsCodeSearch.h"
#include "session/Session.h"

namespace session {

Brenmark::clsCodeSearch& CodeSearch() {
    static Brenmark::clsCodeSearch search([] { return state().HemoConnection; });
    return search;
}

} // namespace session
