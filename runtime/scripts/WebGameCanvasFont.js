// The CSS font shorthand as a canvas takes it: "[style] [variant] [weight] [stretch] SIZE[/line-height]
// family, ...", read as browsers read it (keywords in any case, sizes in absolute and relative
// units and keywords, numeric weights, quoted and unquoted families with escapes) and written back
// as they write it. adapter.parseCanvasFont(text, base) gives { text, size, weight, style,
// variant, families (as written back), names (unquoted), name } or null for a value that is none;
// `base` is the size em and % are of.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || adapter.parseCanvasFont) {
        return;
    }

    var units = { px: 1, pt: 4 / 3, pc: 16, "in": 96, cm: 96 / 2.54, mm: 96 / 25.4, q: 96 / 101.6, rem: 16 };
    var sizeKeywords = { "xx-small": 9, "x-small": 10, small: 13, medium: 16, large: 18, "x-large": 24,
                         "xx-large": 32, "xxx-large": 48 };
    // Browsers hold no font larger than this.
    var largestSize = 10000;
    var stretches = /^(ultra-|extra-|semi-)?(condensed|expanded)$/;
    var number = /^[+]?(?:\d+(?:\.\d+)?|\.\d+)(?:e[+-]?\d+)?/i;
    var generics = { serif: 1, "sans-serif": 1, cursive: 1, fantasy: 1, monospace: 1, "system-ui": 1, math: 1 };
    // Names no unquoted family may be on its own.
    var reserved = { inherit: 1, initial: 1, unset: 1, "default": 1, revert: 1, "revert-layer": 1 };
    var space = /[ \t\n\r\f]/;
    var nameChar = /[A-Za-z0-9_\-\u0080-\uffff]/;

    // Reads the text as tokens: words (identifiers with their escapes undone, and numbers with their
    // units), quoted strings, commas and slashes. `gap` on a token: white space came before it.
    function tokens(text) {
        var list = [], at = 0, gap = false;
        function escaped() {
            // At a backslash: up to six hex digits (and one space after them) or the next character.
            var hex = /^[0-9a-f]{1,6}/i.exec(text.slice(at + 1, at + 7));
            if (hex) {
                at += 1 + hex[0].length;
                if (space.test(text.charAt(at))) {
                    ++at;
                }
                var code = parseInt(hex[0], 16);
                return code === 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) ? "\ufffd"
                                                                                        : String.fromCodePoint(code);
            }
            at += 2;
            return text.charAt(at - 1);
        }
        while (at < text.length) {
            var c = text.charAt(at);
            if (space.test(c)) {
                ++at;
                gap = true;
                continue;
            }
            // A comment parts what is either side of it as white space does.
            if (c === "/" && text.charAt(at + 1) === "*") {
                var end = text.indexOf("*/", at + 2);
                at = end < 0 ? text.length : end + 2;
                gap = true;
                continue;
            }
            var token = { gap: gap, start: at };
            gap = false;
            if (c === "," || c === "/") {
                token.kind = c;
                ++at;
            } else if (c === "\"" || c === "'") {
                token.kind = "string";
                token.value = "";
                ++at;
                // A string the text ends inside ends with it.
                while (at < text.length && text.charAt(at) !== c) {
                    if (text.charAt(at) === "\n") {
                        return null;
                    }
                    if (text.charAt(at) === "\\") {
                        token.value += at + 1 < text.length ? escaped() : (++at, "");
                    } else {
                        token.value += text.charAt(at++);
                    }
                }
                ++at;
            } else {
                var start = at, value = "";
                while (at < text.length) {
                    var d = text.charAt(at);
                    if (d === "\\" && at + 1 < text.length && text.charAt(at + 1) !== "\n") {
                        value += escaped();
                    } else if (nameChar.test(d) || (d === "." || d === "+") && at === start ||
                               d === "." && /^\d/.test(text.charAt(at + 1)) || d === "%") {
                        value += d;
                        ++at;
                    } else {
                        break;
                    }
                }
                if (at === start) {
                    return null;
                }
                token.kind = "word";
                token.value = value;
                token.raw = text.slice(start, at);
            }
            list.push(token);
        }
        return list;
    }

    // A word's size in pixels, or NaN when it is no size.
    function sizeOf(word, base) {
        var lower = word.toLowerCase();
        if (Object.prototype.hasOwnProperty.call(sizeKeywords, lower)) {
            return sizeKeywords[lower];
        }
        if (lower === "larger" || lower === "smaller") {
            return lower === "larger" ? base * 1.2 : base / 1.2;
        }
        var digits = number.exec(lower);
        if (!digits) {
            return NaN;
        }
        var unit = lower.slice(digits[0].length), value = Number(digits[0]);
        var scale = unit === "em" ? base : unit === "%" ? base / 100 :
            Object.prototype.hasOwnProperty.call(units, unit) ? units[unit] : NaN;
        return value * scale;
    }

    // A word a font's prefix may hold, as [property, value]; null for any other.
    function prefixWord(word) {
        var lower = word.toLowerCase();
        if (lower === "normal") {
            return ["normal", ""];
        }
        if (lower === "italic" || lower === "oblique") {
            return ["style", "italic"];
        }
        if (lower === "small-caps") {
            return ["variant", "small-caps"];
        }
        if (lower === "bold" || lower === "bolder") {
            return ["weight", 700];
        }
        if (lower === "lighter") {
            return ["weight", 100];
        }
        if (stretches.test(lower)) {
            return ["stretch", lower];
        }
        var digits = number.exec(lower);
        if (digits && digits[0] === lower && Number(lower) >= 1 && Number(lower) <= 1000) {
            return ["weight", Number(lower)];
        }
        return null;
    }

    var escapes = /\\(?:[0-9a-f]{1,6}[ \t\n\r\f]?|[\s\S])/gi;
    function identifier(word) {
        return /^(-?[A-Za-z_\u0080-\uffff]|--)[A-Za-z0-9_\-\u0080-\uffff]*$/.test(word);
    }
    // A family as a browser writes it back: a lone identifier bare, anything else quoted.
    function serializeFamily(family) {
        if (family.generic || identifier(family.name) && family.name.slice(0, 2) !== "--" &&
            !Object.prototype.hasOwnProperty.call(generics, family.name.toLowerCase()) &&
            !Object.prototype.hasOwnProperty.call(reserved, family.name.toLowerCase())) {
            return family.name;
        }
        return "\"" + family.name.replace(/[\\"]/g, "\\$&") + "\"";
    }

    // The families from token `at` on, each a string alone or unquoted words; null when malformed.
    function familiesOf(list, at) {
        var families = [], words = [], quoted = null;
        function endFamily() {
            if (quoted !== null) {
                families.push({ name: quoted, generic: false });
            } else if (words.length === 1 && Object.prototype.hasOwnProperty.call(generics, words[0].toLowerCase())) {
                families.push({ name: words[0].toLowerCase(), generic: true });
            } else if (words.length && !(words.length === 1 &&
                                         Object.prototype.hasOwnProperty.call(reserved, words[0].toLowerCase()))) {
                families.push({ name: words.join(" "), generic: false });
            } else {
                return false;
            }
            words = [];
            quoted = null;
            return true;
        }
        for (; at < list.length; ++at) {
            var token = list[at];
            if (token.kind === ",") {
                if (!endFamily()) {
                    return null;
                }
            } else if (token.kind === "string") {
                if (words.length || quoted !== null) {
                    return null;
                }
                quoted = token.value;
            } else if (token.kind === "word" && quoted === null && identifier(token.raw.replace(escapes, "x"))) {
                words.push(token.value);
            } else {
                return null;
            }
        }
        return endFamily() ? families : null;
    }

    adapter.parseCanvasFont = function (text, base) {
        var list = tokens(String(text));
        if (!list) {
            return null;
        }
        var font = { style: "", variant: "", weight: 400 }, seen = {}, at = 0;
        // Up to four words before the size, each property once ("normal" any number of times).
        for (; at < list.length && list[at].kind === "word"; ++at) {
            var size = sizeOf(list[at].value, base);
            if (size === size) {
                font.size = size;
                break;
            }
            var word = prefixWord(list[at].value);
            if (at >= 4 || !word || (word[0] !== "normal" && seen[word[0]])) {
                return null;
            }
            seen[word[0]] = true;
            if (word[0] !== "normal" && word[0] !== "stretch") {
                font[word[0]] = word[1];
            }
        }
        if (font.size === undefined || !(font.size >= 0)) {
            return null;
        }
        font.size = Math.min(font.size, largestSize);
        ++at;
        // A line height after a slash: a number, a length, a percentage or normal, never negative.
        if (at < list.length && list[at].kind === "/") {
            var height = list[at + 1];
            if (!height || height.kind !== "word" || !(height.value.toLowerCase() === "normal" ||
                                                       sizeOf(height.value, base) >= 0 ||
                                                       number.exec(height.value) && Number(height.value) >= 0)) {
                return null;
            }
            at += 2;
        }
        if (at >= list.length || !list[at].gap && list[at].kind !== "string") {
            return null;
        }
        var families = familiesOf(list, at);
        // A mini game (no page) names the family a font file of its package gave, as it is: a
        // name such as "Press Start 2P" is no list of identifiers, but its platform draws with it.
        if (!families && !adapter.base) {
            families = String(text).slice(list[at].start).split(",").map(function (part) {
                var name = part.trim(), quoted = /^(["'])(.*)\1$/.exec(name);
                return { name: quoted ? quoted[2] : name.replace(/[ \t\n\r\f]+/g, " "), generic: false };
            });
            if (families.some(function (family) { return !family.name; })) {
                return null;
            }
        }
        if (!families) {
            return null;
        }
        font.families = families.map(serializeFamily);
        font.names = families.map(function (family) { return family.name; });
        // The families as written: what a game maps onto a font file (tavix.registerFontMapping).
        font.name = String(text).slice(list[at].start).trim();
        var weight = font.weight === 700 ? "bold" : font.weight === 400 ? "" : String(font.weight);
        var written = Number(font.size.toPrecision(6)) + "px";
        font.text = [font.style, weight, font.variant, written + " " + font.families.join(", ")]
            .filter(function (part) { return part; }).join(" ");
        return font;
    };
})(typeof tavix_native === "object" ? tavix_native : null);
