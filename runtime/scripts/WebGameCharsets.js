// The East Asian encodings of the web-game adapter's TextDecoder. The multi-byte charsets are
// decoded natively; a character cut off at the end of a streamed chunk waits for the next one.
// ISO-2022-JP switches modes with escape sequences that stay in force across chunks, so its state
// machine lives here and only its two-byte characters are looked up natively.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter) {
        return;
    }
    // The charset converters behind each encoding.
    var converters = { gbk: "gb18030", gb18030: "gb18030", big5: "Big5-HKSCS", shift_jis: "windows-31j",
                       "euc-jp": "EUC-JP", "euc-kr": "windows-949" };

    function invalid(encoding) {
        return new TypeError("The encoded data was not valid for encoding " + encoding);
    }

    // Text of `bytes`; `state.pending` is how many bytes at the end wait for the next chunk.
    function decodeConverted(encoding, state, bytes, fatal, streaming) {
        var held = streaming ? new Int32Array(1) : undefined;
        var text = native.decodeCharset(bytes, converters[encoding], fatal, held);
        if (text === null) {
            throw invalid(encoding);
        }
        state.pending = held ? held[0] : 0;
        return text;
    }

    var ASCII = 0, ROMAN = 1, KATAKANA = 2, LEAD = 3, TRAIL = 4, ESCAPE_START = 5, ESCAPE = 6;
    var END = -1;

    // Characters of the JIS X 0208 table for (lead, trail) pairs of 0x21..0x7E, through the EUC-JP
    // converter, which holds the same table at the pairs with their high bits set; U+FFFD where a
    // pair has no character.
    function jis0208(pairs) {
        if (!pairs.length) {
            return [];
        }
        var bytes = new Uint8Array(pairs.length);
        for (var i = 0; i < pairs.length; ++i) {
            bytes[i] = pairs[i] | 0x80;
        }
        var text = native.decodeCharset(bytes, converters["euc-jp"], false);
        var count = pairs.length / 2, found = [];
        if (text !== null && text.length === count) {
            for (var k = 0; k < count; ++k) {
                found.push(text.charCodeAt(k));
            }
            return found;
        }
        // A pair that did not give exactly one unit: look each up alone.
        for (var j = 0; j < count; ++j) {
            var one = native.decodeCharset(bytes.subarray(2 * j, 2 * j + 2), converters["euc-jp"], false);
            found.push(one !== null && one.length === 1 ? one.charCodeAt(0) : 0xFFFD);
        }
        return found;
    }

    // ISO-2022-JP as the encoding standard's decoder runs it, byte by byte; `state` carries the
    // mode, a pending lead byte and whether the last escape sequence was followed by output.
    function decodeIso2022Jp(state, bytes, fatal, streaming) {
        if (state.mode === undefined) {
            state.mode = ASCII;
            state.outputMode = ASCII;
            state.lead = 0;
            state.outputFlag = false;
        }
        var units = [], pairs = [], slots = [], front = [], at = 0;
        function error() {
            if (fatal) {
                throw invalid("iso-2022-jp");
            }
            units.push(0xFFFD);
        }
        for (;;) {
            var byte;
            if (front.length) {
                byte = front.pop();
            } else if (at < bytes.length) {
                byte = bytes[at++];
            } else if (streaming) {
                break;
            } else {
                byte = END;
            }
            var mode = state.mode;
            if (byte === 0x1B && mode !== ESCAPE_START && mode !== ESCAPE) {
                state.mode = ESCAPE_START;
                if (mode === TRAIL) {
                    error();
                }
                continue;
            }
            if (mode === ASCII || mode === ROMAN || mode === KATAKANA || mode === LEAD) {
                if (byte === END) {
                    break;
                }
                state.outputFlag = false;
                if (mode === ASCII && byte <= 0x7F && byte !== 0x0E && byte !== 0x0F) {
                    units.push(byte);
                } else if (mode === ROMAN && byte <= 0x7F && byte !== 0x0E && byte !== 0x0F) {
                    units.push(byte === 0x5C ? 0xA5 : byte === 0x7E ? 0x203E : byte);
                } else if (mode === KATAKANA && byte >= 0x21 && byte <= 0x5F) {
                    units.push(0xFF61 - 0x21 + byte);
                } else if (mode === LEAD && byte >= 0x21 && byte <= 0x7E) {
                    state.lead = byte;
                    state.mode = TRAIL;
                } else {
                    error();
                }
            } else if (mode === TRAIL) {
                state.mode = LEAD;
                if (byte >= 0x21 && byte <= 0x7E) {
                    slots.push(units.length);
                    units.push(0);
                    pairs.push(state.lead, byte);
                } else {
                    if (byte === END) {
                        front.push(END);
                    }
                    error();
                }
            } else if (mode === ESCAPE_START) {
                if (byte === 0x24 || byte === 0x28) {
                    state.lead = byte;
                    state.mode = ESCAPE;
                    continue;
                }
                if (byte !== END) {
                    front.push(byte);
                }
                state.outputFlag = false;
                state.mode = state.outputMode;
                error();
            } else {
                var lead = state.lead, next = -1;
                state.lead = 0;
                if (lead === 0x28) {
                    next = byte === 0x42 ? ASCII : byte === 0x4A ? ROMAN : byte === 0x49 ? KATAKANA : -1;
                } else if (byte === 0x40 || byte === 0x42) {
                    next = LEAD;
                }
                if (next >= 0) {
                    state.mode = state.outputMode = next;
                    var followed = state.outputFlag;
                    state.outputFlag = true;
                    if (followed) {
                        error();
                    }
                    continue;
                }
                // Not an escape sequence after all: both bytes are read again in the old mode.
                if (byte !== END) {
                    front.push(byte);
                }
                front.push(lead);
                state.outputFlag = false;
                state.mode = state.outputMode;
                error();
            }
        }
        var found = jis0208(pairs);
        for (var i = 0; i < slots.length; ++i) {
            if (found[i] === 0xFFFD && fatal) {
                throw invalid("iso-2022-jp");
            }
            units[slots[i]] = found[i];
        }
        state.pending = 0;
        var text = "";
        for (var start = 0; start < units.length; start += 8192) {
            text += String.fromCharCode.apply(null, units.slice(start, start + 8192));
        }
        return text;
    }

    // decode(encoding, state, bytes, fatal, streaming) gives the text of one chunk; `state` is the
    // decoder's own object, emptied by the caller when a stream starts.
    adapter.charsets = {
        names: Object.keys(converters).concat(["iso-2022-jp"]),
        available: typeof native.decodeCharset === "function",
        decode: function (encoding, state, bytes, fatal, streaming) {
            return encoding === "iso-2022-jp" ? decodeIso2022Jp(state, bytes, fatal, streaming)
                                              : decodeConverted(encoding, state, bytes, fatal, streaming);
        }
    };
})(typeof tavix_native === "object" ? tavix_native : null);
