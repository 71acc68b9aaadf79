#pragma once
#include <QStringList>

// A grid addressed past its rows or columns warns ("FlexGrid: invalid column 8"):
// a fault of the window that did it, so the test that meets the warning fails.
namespace testsupport {

/// Installs the message handler that fails the running test on a grid's warning
/// (the shared test main does, once).
void failTestsOnGridWarnings();

/// While one exists, the grid's warnings are what the test is about: they are
/// collected, and fail nothing. Scopes nest; the innermost collects.
class GridWarningsExpected {
public:
    GridWarningsExpected();
    ~GridWarningsExpected();
    GridWarningsExpected(const GridWarningsExpected&) = delete;
    GridWarningsExpected& operator=(const GridWarningsExpected&) = delete;

    const QStringList& warnings() const { return m_warnings; }

private:
    friend void gridWarning(const QString& message);
    QStringList m_warnings;
    GridWarningsExpected* m_previous;
};

} // namespace testsupport
