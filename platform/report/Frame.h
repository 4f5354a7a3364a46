#pragma once

namespace report {

// The lines drawn around a report or a band; none by default.
struct Frame {
    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;
};

} // namespace report
