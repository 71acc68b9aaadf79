#pragma once

/// The system's parameters. NoDirectReturnSupplies is read by the returns
/// window; nothing assigns it, so it is always false.
class clsParameters {
public:
    bool NoDirectReturnSupplies() const { return m_NoDirectReturnSupplies; }

private:
    bool m_NoDirectReturnSupplies = false;
};

namespace session {

/// The session's one clsParameters, created on first use.
clsParameters& SharedParameters();

} // namespace session
