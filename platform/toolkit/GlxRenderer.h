#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

// What the display's OpenGL driver says of itself, without a context: Mesa answers whether a
// GPU draws or its software rasteriser (llvmpipe, softpipe, swrast) does; a driver that does
// not say (one of a GPU maker's own) counts as a GPU's.
enum class OpenGLRenderer { NoOpenGL, Accelerated, SoftwareRasteriser, Unknown };

// Whether a GPU draws the OpenGL of an X11 display, asked of the X server and its OpenGL
// driver (GLX) without making an OpenGL context: a context costs milliseconds at start-up.
namespace GlxRenderer {

// Before the toolkit starts, from the X server alone, which loads no driver: which of the
// extensions that OpenGL is drawn through the server on this display has; nothing when there
// is no server to ask (or the program was built without X11).
std::optional<QByteArrayList> x11OpenGLExtensions(const QByteArray &display);

// Whether an X server with these extensions can give a program a GPU's OpenGL.
bool offersGpuOpenGL(const QByteArrayList &x11Extensions);

// With the application object: what draws the OpenGL of its display.
OpenGLRenderer displayRenderer();

} // namespace GlxRenderer
