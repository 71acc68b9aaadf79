#pragma once

namespace Pimbrel {

/// The program's shared key-press component: what a box receives in place of a
/// typed key.
class KeyPress {
public:
    /// A lower-case letter becomes its capital; every other key comes back as typed.
    int AllUppers(int& keyAscii) const;
};

} // namespace Pimbrel

namespace components {

/// The one key-press component of the run ("KeyPressHelper").
Pimbrel::KeyPress& KeyPressHelper();

} // namespace components
