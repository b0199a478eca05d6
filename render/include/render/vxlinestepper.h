#pragma once
// Integer line stepper over device pixels (x right, y down). It visits max(|dx|, |dy|) + 1 pixels
// from the start to the end inclusive, stepping along the longer axis and diagonally whenever the
// error term is not negative (so a tie takes the diagonal step).

#include <cstdint>

struct CVXLineStepper {
    int32_t startX = 0, startY = 0, endX = 0, endY = 0;
    int32_t error = 0;
    int32_t x = 0, y = 0;
    int32_t absDx = 0, absDy = 0;
    int32_t signX = 1, signY = 1;
    int32_t straightX = 0, straightY = 0;
    int32_t straightIncrement = 0;
    int32_t diagonalIncrement = 0;
    int32_t stepsLeft = 0;
    int32_t minor = 0;

    // Device coordinates are small (clipped to the surface grown by a margin), so the differences
    // and doubled terms fit in 32 bits; they are computed in 64 bits and narrowed all the same.
    void Init(int32_t sx, int32_t sy, int32_t ex, int32_t ey)
    {
        startX = sx;
        startY = sy;
        endX = ex;
        endY = ey;
        const int64_t dx = int64_t(ex) - sx, dy = int64_t(ey) - sy;
        absDx = Narrow(dx < 0 ? -dx : dx);
        absDy = Narrow(dy < 0 ? -dy : dy);
        signX = dx < 0 ? -1 : 1;
        signY = dy < 0 ? -1 : 1;
        const bool xMajor = absDy <= absDx;
        straightX = xMajor ? signX : 0;
        straightY = xMajor ? 0 : signY;
        minor = xMajor ? absDy : absDx;
        const int32_t major = xMajor ? absDx : absDy;
        error = Narrow(2 * int64_t(minor) - major);
        diagonalIncrement = Narrow(2 * (int64_t(minor) - major));
        straightIncrement = Narrow(2 * int64_t(minor));
        stepsLeft = Narrow(int64_t(major) + 1);
        x = sx;
        y = sy;
    }

    // Moves to the next pixel; the first call yields the start itself. 0 when done.
    int Step()
    {
        if (stepsLeft <= 0)
            return 0;
        if (!m_started) {
            m_started = true;
            --stepsLeft;
            return 1;
        }
        if (error >= 0) {
            x += signX;
            y += signY;
            error = Narrow(int64_t(error) + diagonalIncrement);
        } else {
            x += straightX;
            y += straightY;
            error = Narrow(int64_t(error) + straightIncrement);
        }
        --stepsLeft;
        return 1;
    }

private:
    static int32_t Narrow(int64_t v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32_t(v)); }
    bool m_started = false;
};
