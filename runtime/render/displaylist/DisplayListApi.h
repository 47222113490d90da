#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix {

class DisplayList;
class NativeRenderer;
class ScriptBufferReader;

// The native side of the display-list functions of `tavix_native` (the "nr" functions). Ids that
// are not live do nothing and give the neutral value. Main thread only.
namespace TavixNative {

// Makes the display list and its renderer (once), tells the FPS board and marks native rendering
// on: no canvas becomes the main one afterwards.
void nrInit();
void nrSetRenderMode(int32_t mode);
// The canvas takes the size scaled by the native-render scale; the renderer too, or at its init.
void nrResize(float width, float height);
void nrUpdate(const ScriptBufferReader& buffer);
void nrUpdateCallbackList(float elapsedMs);
// Draws the stage (the native name of nrRender).
void customRender();
void nrRenderDisplayObject(int32_t id, float scale, bool useOffset, float x, float y);
void nrRenderDisplayObject2(int32_t id, float x, float y);
void nrSendTextFieldData();
// "x,y" with six decimals; "0,0" for an id that is not live.
std::string nrLocalToGlobal(int32_t id, float x, float y);
std::string nrGlobalToLocal(int32_t id, float x, float y);
void nrGetPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out, size_t length);
void nrActiveBuffer(int32_t id, int32_t width, int32_t height);
void nrSetCustomFont(const std::string& name, const std::string& path);
// -1 for an id that is not a live text node or without a display list.
float getTextFieldWidth(int32_t id);
float getTextFieldHeight(int32_t id);
float getTextWidth(int32_t id);
float getTextHeight(int32_t id);
// At context shutdown: the custom fonts, the display list and the renderer go.
void nrDestroy();

// The current display list and renderer; null before nrInit.
DisplayList* displayList();
NativeRenderer* renderer();

}  // namespace TavixNative

}  // namespace tavix
