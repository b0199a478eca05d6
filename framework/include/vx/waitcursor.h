#pragma once
// The busy cursor for the length of a scope.

namespace vx {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Sets the busy cursor again after something (a message box) replaced it.
    void Restore();
};

} // namespace vx
