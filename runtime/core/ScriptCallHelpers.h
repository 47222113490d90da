#pragma once

#include <cstddef>
#include <cstdint>

namespace tavix {

class CoreObject;

// Calls back into a script object (a request's callback object, a text input, an fs download).
// The arguments are built without copying the texts; the result is discarded; a null holder does
// nothing. Texts are NUL-terminated UTF-8.

void callMethodWithStrings(CoreObject* holder, int keyIndex, const char* text1, const char* text2);
// The bytes reach script as an ArrayBuffer view valid during the call only.
void callMethodWithStringAndBuffer(CoreObject* holder, int keyIndex, const char* text, const void* bytes,
                                   size_t byteLength);
void callMethodWithString(CoreObject* holder, const char* method, const char* text);
void callMethodWithStringAndNumber(CoreObject* holder, const char* method, const char* text, int64_t number);
void callMethodWithNumbers(CoreObject* holder, const char* method, int64_t number1, int64_t number2);
// A null text reaches script as null.
void callMethodWithNumberAndString(CoreObject* holder, const char* method, int64_t number, const char* text);

}  // namespace tavix
