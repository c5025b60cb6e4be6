#pragma once

// Where the windows draw. Each window draws on a render thread of its own by default.
// Mesa's software rasteriser crashes now and then when several windows draw at once from
// their threads (a window opening or closing while another draws), so there every window
// draws on the GUI thread, one after another. A render loop chosen in the environment is
// kept.
namespace RenderLoop {
// Call once the QGuiApplication exists, before the first window is made.
void chooseForThisMachine();
// Whether the windows draw without a GPU: Qt Quick's own software renderer, or OpenGL
// through one of Mesa's software rasterisers (or no OpenGL at all). Looked up once, at
// the first call, which needs the QGuiApplication.
[[nodiscard]] bool drawsInSoftware();
} // namespace RenderLoop
