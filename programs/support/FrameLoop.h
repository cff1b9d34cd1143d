#pragma once

// A program that shows frames in the window, one at a time, so that any host
// can drive it: the native loop (RunFrames), a browser's animation callback,
// a test calling Frame() as often as it likes. Its state lives in the object.
class FrameProgram {
public:
    virtual ~FrameProgram() = default;
    // Draws and shows one frame and takes the input that follows it; false
    // once the program should end (checked before drawing).
    virtual bool Frame() = 0;
    // After the last frame: closes the screen and releases what the program holds.
    virtual void Finish() = 0;
    // The rotation offset of the frame last shown (hosts and tests read it).
    virtual int Offset() const = 0;
};

// Shows frames until the program ends, pausing 16 ms after each, then
// finishes it. In a browser (emscripten) the browser's animation callback
// shows them instead, and the call leaves main for the browser's event loop
// without returning: the program must live on the heap there, as the stack
// under a try block (RunProgram's) is handed back on the way out.
void RunFrames(FrameProgram& program);
