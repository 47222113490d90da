#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

// Well-known property names, made once per process and used by index.
class ScriptKeys {
public:
    enum Index {
        Empty = 0,
        Name,
        Prototype,
        Length,
        Type,
        Size,
        IndexKey,
        X,
        Y,
        Width,
        Height,
        Left,
        Right,
        Top,
        Bottom,
        RangeMin,
        RangeMax,
        Precision,
        OnOpen,
        OnSuccess,
        OnError,
        OnMsg,
        OnClose,
        OnMsgs,
        OnTick,
        TickPendingReject,
        Count,
    };

    // Makes the strings on the first call; later calls do nothing.
    static void create();
    // The name at `index` (made on demand); null for an index outside the table.
    static JSStringRef get(int index);
    static const char* text(int index);
};

}  // namespace tavix
