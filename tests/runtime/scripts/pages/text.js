// Text and address helpers games lean on: TextEncoder and TextDecoder, URL and URLSearchParams,
// atob and btoa, the JSON corners save games meet, and canvas font strings. Logs "text: ..." lines
// and "text: done".
(function () {
    "use strict";
    var page = comparisonPage("text"), say = page.say, attempt = page.attempt;
    function hex(bytes) {
        return Array.prototype.map.call(bytes, function (b) { return (b < 16 ? "0" : "") + b.toString(16); }).join("");
    }

    // A console line itself may hold lone surrogates: each prints as U+FFFD, a pair as its character.
    say("lone surrogates printed a\ud800b\udc00c\ud83d\ude00\udbff");

    var encoder = new TextEncoder();
    say("encoder " + encoder.encoding + " " + hex(encoder.encode("a\u00e9\u4e2d\ud83d\ude00")) + " " +
        hex(encoder.encode("x\ud800y")) + " " + encoder.encode().length + " " + (encoder.encode("") instanceof Uint8Array));
    attempt("encodeInto", function () {
        var target = new Uint8Array(5), result = encoder.encodeInto("ab\u00e9\ud83d\ude00", target);
        return result.read + " " + result.written + " " + hex(target);
    });
    var decoding = [
        ["utf-8", [0xef, 0xbb, 0xbf, 0x68, 0x69], {}],
        ["utf-8", [0xef, 0xbb, 0xbf, 0x68, 0x69], { ignoreBOM: true }],
        ["utf8", [0x61, 0xff, 0x62, 0xc3], {}],
        ["unicode-1-1-utf-8", [0xe4, 0xb8, 0xad], {}],
        ["utf-16le", [0x61, 0x00, 0x3d, 0xd8, 0x00, 0xde], {}],
        ["utf-16be", [0x00, 0x61], {}],
        ["windows-1252", [0x80, 0x41, 0xe9, 0x9f], {}],
        ["latin1", [0x80, 0xe9], {}],
        ["ascii", [0x80], {}],
        ["gbk", [0xd6, 0xd0], {}],
        ["csiso2022jp", [0x1b, 0x24, 0x42, 0x46, 0x7c], {}],
        ["gb18030", [0x84, 0x31, 0x95, 0x33, 0x41], {}],
        ["utf-8", [0x61, 0xff], { fatal: true }],
        ["no-such-label", [0x61], {}]
    ];
    decoding.forEach(function (row) {
        attempt("decode " + row[0] + " " + JSON.stringify(row[2]), function () {
            var decoder = new TextDecoder(row[0], row[2]);
            var text = decoder.decode(new Uint8Array(row[1]));
            return decoder.encoding + " " + decoder.fatal + " " + decoder.ignoreBOM + " " +
                JSON.stringify(Array.from(text).map(function (c) { return c.codePointAt(0).toString(16); }));
        });
    });
    attempt("decode stream", function () {
        var decoder = new TextDecoder(), bytes = encoder.encode("\u00e9\ud83d\ude00!");
        var text = "";
        for (var i = 0; i < bytes.length; ++i) {
            text += decoder.decode(bytes.subarray(i, i + 1), { stream: true });
        }
        return JSON.stringify(text + decoder.decode()) + " " + JSON.stringify(decoder.decode(new Uint8Array([0xe4]), { stream: true }) + "|" + decoder.decode());
    });
    // Multi-byte samples decoded whole, then split in two at every byte (streamed first part, flushed
    // rest) and one byte at a time: a split prints only when it differs from the whole. Then the
    // sample cut before its last byte, flushed, and the same with fatal set.
    var points = function (text) {
        return Array.from(text).map(function (c) { return c.codePointAt(0).toString(16); }).join(" ");
    };
    var samples = [
        ["gbk", [0xd6, 0xd0, 0x41, 0x80, 0xa2, 0xe3, 0xa8, 0xa6, 0x81, 0x30, 0x81, 0x30, 0x94, 0x39, 0xfc, 0x36]],
        ["gb18030", [0x84, 0x31, 0x95, 0x33, 0xd6, 0xd0, 0x94, 0x39, 0xfc, 0x36]],
        ["big5", [0xa4, 0xa4, 0xa4, 0xe5, 0x61, 0xa4, 0xa4]],
        ["shift_jis", [0x82, 0xa0, 0x83, 0x41, 0x93, 0xfa, 0xb1, 0x5c, 0x81, 0x5f]],
        ["euc-jp", [0x41, 0xc6, 0xfc, 0xcb, 0xdc, 0x8e, 0xb1, 0x8f, 0xb0, 0xa1]],
        ["euc-kr", [0xc7, 0xd1, 0xb1, 0xb9, 0x61, 0xb0, 0xa1]],
        ["iso-2022-jp", [0x1b, 0x24, 0x42, 0x46, 0x7c, 0x4b, 0x5c, 0x1b, 0x28, 0x49, 0x31, 0x1b, 0x28, 0x4a, 0x5c,
                         0x1b, 0x28, 0x42, 0x61]]
    ];
    samples.forEach(function (row) {
        attempt("split " + row[0], function () {
            var bytes = new Uint8Array(row[1]), decoder = new TextDecoder(row[0]);
            var whole = points(decoder.decode(bytes)), lines = [whole];
            for (var at = 1; at < bytes.length; ++at) {
                var split = points(decoder.decode(bytes.subarray(0, at), { stream: true }) + decoder.decode(bytes.subarray(at)));
                if (split !== whole) {
                    lines.push("at " + at + ": " + split);
                }
            }
            var single = "";
            for (var i = 0; i < bytes.length; ++i) {
                single += decoder.decode(bytes.subarray(i, i + 1), { stream: true });
            }
            single = points(single + decoder.decode());
            if (single !== whole) {
                lines.push("bytewise: " + single);
            }
            // Fresh decoders: Chromium's ISO-2022-JP keeps its state from one whole decode to the next.
            var cut = bytes.subarray(0, bytes.length - 1), again = new TextDecoder(row[0]);
            lines.push("cut: " + points(new TextDecoder(row[0]).decode(cut)) + " | " +
                       points(again.decode(cut, { stream: true }) + again.decode()));
            var strict = new TextDecoder(row[0], { fatal: true });
            lines.push("fatal: " + points(strict.decode(cut, { stream: true })));
            try {
                lines.push("fatal flush " + points(strict.decode()));
            } catch (error) {
                lines.push("fatal flush threw " + error.name + " then " + points(strict.decode(bytes)));
            }
            return lines.join(" / ");
        });
    });
    // Bad bytes, controls and bytes some charset tables map where a browser's decoder does not.
    // Left out, as they differ: EUC-JP 8F B0 20 (one U+FFFD in Chromium, two here), an ISO-2022-JP
    // escape that fails in two-byte mode (Chromium drops the pair read after it) and GB18030's
    // two-byte codes that moved out of the private-use area in 2022 (A6D9 ...).
    var broken = [
        ["gbk", [0x81, 0x20, 0x41, 0xff, 0x81, 0x30, 0x41, 0x81, 0x30, 0x81, 0x20, 0x80, 0x7f]],
        ["big5", [0xa4, 0x20, 0x80, 0xa4]],
        ["shift_jis", [0x82, 0x20, 0xa0, 0xfd, 0x80, 0x1a, 0x7f, 0x1c, 0x81, 0x7f]],
        ["euc-jp", [0x8e, 0x20, 0x8f, 0x20, 0xa1, 0x20, 0x1a, 0x7f]],
        ["euc-kr", [0xb0, 0x20, 0xff, 0x80, 0xc9, 0xa1, 0xfe, 0xa1, 0x1a, 0x7f]],
        ["iso-2022-jp", [0x1b, 0x24, 0x42, 0x1b, 0x28, 0x42, 0x41, 0x1b, 0x24, 0x42, 0x46, 0x0a, 0x1b, 0x28, 0x42,
                         0x1b, 0x28, 0x5a, 0x0e, 0x80, 0x1b]]
    ];
    broken.forEach(function (row) {
        attempt("broken " + row[0], function () {
            var bytes = new Uint8Array(row[1]), decoder = new TextDecoder(row[0]), streamed = "";
            for (var i = 0; i < bytes.length; ++i) {
                streamed += decoder.decode(bytes.subarray(i, i + 1), { stream: true });
            }
            return points(new TextDecoder(row[0]).decode(bytes)) + " | " + points(streamed + decoder.decode());
        });
    });
    attempt("decoder reuse after a fatal throw", function () {
        var decoder = new TextDecoder("shift_jis", { fatal: true }), first;
        decoder.decode(new Uint8Array([0x82]), { stream: true });
        try {
            first = decoder.decode(new Uint8Array([0x20]));
        } catch (error) {
            first = "threw " + error.name;
        }
        return first + " then " + points(decoder.decode(new Uint8Array([0x82, 0xa0])));
    });
    attempt("decode views", function () {
        var buffer = encoder.encode("hello").buffer;
        return new TextDecoder().decode(buffer) + " " + new TextDecoder().decode(new DataView(buffer, 1, 2)) + " " +
            JSON.stringify(new TextDecoder().decode()) + " " + new TextDecoder().decode(new Uint16Array([0x6968]));
    });
    attempt("decode not a buffer", function () { return new TextDecoder().decode("abc"); });

    var urls = [
        ["sub/../a b.png?x=1 2#frag", location.href],
        ["//127.0.0.1:80/p", "http://host/"],
        ["HTTP://User:Pw@EXAMPLE.org:8080/./a/%7e/../b?q=%41#h", undefined],
        ["http://x/a?b=c d&e=%zz", undefined],
        ["not a url", undefined],
        ["", "http://h/dir/file?q#h"],
        ["?only", "http://h/dir/file?q#h"],
        ["#only", "http://h/dir/file?q#h"],
        ["file.json", "http://h/dir/"],
        ["blob:http://h/1234", undefined],
        ["data:text/plain,hi there", undefined],
        ["http://[::1]:8080/", undefined],
        ["http://h/\u00e9?\u00e9#\u00e9", undefined],
        ["https://h:443/", undefined],
        ["http://", "http://h/dir/"],
        ["ws://", "http://h/dir/"],
        ["http:", "http://h/dir/file"]
    ];
    urls.forEach(function (row) {
        attempt("url " + JSON.stringify(row[0]), function () {
            var url = new URL(row[0], row[1]);
            var shown = url.href.replace(location.origin, "ORIGIN");
            return [shown, url.protocol, url.username, url.password, url.host, url.hostname, url.port, url.pathname,
                    url.search, url.hash, url.origin.replace(location.origin, "ORIGIN")].join(" | ");
        });
    });
    attempt("url setters", function () {
        var url = new URL("http://h/a?x=1");
        url.searchParams.append("s", "a b&c");
        url.hash = "top";
        url.port = "99";
        url.pathname = "z y";
        var first = url.href;
        url.protocol = "https";
        url.search = "";
        return first + " " + url.href + " " + url.toString() + " " + JSON.stringify(url);
    });
    attempt("url statics", function () {
        return typeof URL.createObjectURL + " " + typeof URL.revokeObjectURL + " " +
            /^blob:/.test(URL.createObjectURL(new Blob(["x"]))) + " " +
            (URL.createObjectURL(new Blob(["x"])).indexOf(location.origin) === 5);
    });

    var params = new URLSearchParams("?a=1&b=x+y&a=2&c=%20%26&d&=e&f=%zz");
    var listed = [];
    params.forEach(function (value, name) { listed.push(name + "=" + JSON.stringify(value)); });
    say("params " + listed.join(" ") + " | " + params.get("a") + " " + params.getAll("a").join(",") + " " +
        params.get("missing") + " " + params.has("d") + " " + params.size);
    params.append("z", "~!*'() +&=\u00e9");
    params.delete("b");
    params.set("a", "3");
    say("params string " + params.toString());
    params.sort();
    say("params sorted " + params.toString() + " " + Array.from(params.keys()).join(","));
    say("params from object " + new URLSearchParams({ k: "v w", n: 1 }).toString() + " from pairs " +
        new URLSearchParams([["x", "1"], ["x", "2"]]).toString());
    attempt("params bad pair", function () { return new URLSearchParams([["x"]]).toString(); });

    ["hello", "", "\u00ff\u00fe", "a\u0100", null, undefined, 12].forEach(function (value) {
        attempt("btoa " + JSON.stringify(value), function () { return btoa(value); });
    });
    ["aGVsbG8=", "aGVsbG8", " aGVs\nbG8= ", "aGVsbG8==", "a", "ab=c", "*", "", "//79", null].forEach(function (value) {
        attempt("atob " + JSON.stringify(value), function () {
            var text = atob(value);
            return text.length + " " + Array.from(text).map(function (c) { return c.charCodeAt(0); }).join(",");
        });
    });
    attempt("atob error", function () {
        try {
            atob("*");
        } catch (error) {
            return error.name + " " + error.code + " " + (error instanceof DOMException);
        }
    });

    say("json stringify " + JSON.stringify([-0, NaN, Infinity, undefined, function () {}, "\ud800", "\u2028",
        new Date(0), { toJSON: function () { return "own"; } }, { u: undefined, n: null }]));
    say("json indent " + JSON.stringify(JSON.stringify({ a: [1, { b: 2 }] }, null, "--")) + " " + JSON.stringify({ a: 1, b: 2 }, ["b"]));
    attempt("json cycle", function () { var o = {}; o.o = o; return JSON.stringify(o); });
    attempt("json bigint", function () { return JSON.stringify({ n: BigInt(1) }); });
    ["{\"a\":1,}", "'x'", "01", "1e400", "{\"__proto__\":1}", "\"\\u00e9\"", " [1] ", ""].forEach(function (text) {
        attempt("json parse " + JSON.stringify(text), function () {
            var value = JSON.parse(text);
            return JSON.stringify(value) + " " + (value && typeof value === "object" ? Object.keys(value).join(",") : "");
        });
    });
    say("json reviver " + JSON.stringify(JSON.parse("{\"a\":[1,2],\"b\":{\"c\":3}}", function (key, value) {
        return typeof value === "number" ? value * 10 : value;
    })));

    // Canvas fonts as games write them and read them back: keywords in any case and order, sizes
    // in each unit and keyword (em and % of the canvas's own font: 10px apart from a page, the
    // page's 16px on one in it), line heights, weights, quoted and unquoted families with escapes,
    // and values that are none (the font stays as it was). Then whether the text drawn follows.
    var detached = document.createElement("canvas").getContext("2d");
    var attached = document.getElementById("stage").getContext("2d");
    var fonts = [
        "20px serif", "bold 20px Arial", "bold italic 20px Arial", "Bold 12Px ARIAL", "normal normal normal normal 20px a",
        "normal normal normal normal normal 20px a", "normal bold normal 12px a", "small-caps bold italic 12px a",
        "italic small-caps bold condensed 12px a", "oblique 12px a", "ultra-expanded 12px a", "BOLDER 12px a",
        "lighter 12px a", "100 12px a", "550 12px a", "1000 12px a", "700.0 12px a", "0 12px a", "1001 12px a",
        "bold bold 12px a", "italic oblique 12px a", "100 200 12px a", "italic 12px", "12px", "12 px a", "-1px a",
        "+2px a", ".5px a", "12.px a", "0px a", "12pt a", "12.5pt a", "1pc a", "1in a", "1cm a", "10mm a", "4Q a",
        "1E1PX a", "12e-1px a", "12.345678px a", "13.3333px a", "2rem a", "1em a", "0.1em a", "150% a", "xx-small a",
        "x-small a", "small a", "medium a", "large a", "x-large a", "xx-large a", "xxx-large a", "larger a", "smaller a",
        "9999.5px a", "10001px a", "1e5px a", "0.001px a", "16px/2 a", "16px / 20px a", "16px/normal a", "12px/1.5px a",
        "16px/ a", "12px/-1 a", "12px 'Open Sans'", "12px Open Sans", "12px   Times   New   Roman",
        "12px \"Times New Roman\" , 'Arial' ,serif", "12px SANS-SERIF", "12px MONOSPACE", "12px System-UI", "12px Math",
        "12px Emoji", "12px 'serif'", "12px \"sans-serif\"", "12px 'inherit'", "12px inherit", "12px default",
        "12px inherit Arial", "12px Arial initial", "12px \"1abc\"", "12px Arial 2", "12px Press Start 2P",
        "bold 48px 'Press Start 2P'", "12px \"a\\\"b\"", "12px 'a\\\\b'", "12px a\\62 c", "12px x\\ y", "12px 'unclosed",
        "12px \"\"", "12px 'a' 'b'", "12px a 'b'", "12px 'a' b", "12px Arial,", "12px ,Arial", "12px a,,b", "12px Arial!",
        "12px _x", "12px -x", "12px --x", "12px -webkit-body", "12px \u4e2d\u6587\u5b57\u4f53",
        "12px '\u4e2d\u6587 \u5b57\u4f53'", "12px x\u00a0y", "italic\t12px\nx", "  12px   Arial  ", "12px x /*c*/",
        "12px/*c*/x", "12px serif !important", "var(--x) x", "inherit", "initial", "normal 12px normal",
        "12px/1.5 \"Helvetica Neue\", Helvetica, Arial, sans-serif", "30px Impact, Charcoal, sans-serif"
    ];
    fonts.forEach(function (font) {
        [detached, attached].forEach(function (context) {
            context.font = "13px Start";
            context.font = font;
        });
        say("font " + JSON.stringify(font) + " " + JSON.stringify(detached.font) +
            (attached.font !== detached.font ? " in the page " + JSON.stringify(attached.font) : ""));
    });
    // The document's font set reads a font as a canvas does.
    ["xx-large serif", "italic 1em 'Open Sans', serif", "550 12px a\\62 c", "12px Arial 2", "12px inherit", "12px",
     "bold 12px Arial,"].forEach(function (font) {
        attempt("fonts.check " + JSON.stringify(font), function () { return document.fonts.check(font); });
    });
    attempt("font sizes drawn", function () {
        function width(font) {
            detached.font = font;
            return detached.measureText("MMMM").width;
        }
        var base = width("20px serif");
        return [width("15pt serif") === base, width("2em serif") === base, width("200% serif") === base,
                Math.abs(width("40px serif") / base - 2) < 0.05, width("20000px serif") === width("10000px serif"),
                width("nonsense") === width("10000px serif")].join(" ");
    });
    say("done");
})();
