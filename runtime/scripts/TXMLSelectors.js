// querySelector, querySelectorAll, matches and closest for TXMLParser's documents: type and
// universal selectors, #id, .class, attribute selectors ([a], = ~= |= ^= $= *=, with "i"), the
// structural pseudo-classes :root :empty :first-child :last-child :only-child, :not(),
// :nth-child() :nth-last-child() :nth-of-type() :nth-last-of-type() :first-of-type :last-of-type
// :only-of-type, joined by the descendant, child (>), next-sibling (+) and later-sibling (~)
// combinators, in lists.
// Names compare case-sensitively, as in any XML document.
(function (api) {
    "use strict";

    var dom = api && api.dom;
    if (!dom || !dom.XMLDocument || dom.XMLDocument.prototype.querySelector) {
        return;
    }
    var following = dom.following;
    // A selector longer than this is refused: none written by hand comes near it.
    var kLongestSelector = 4096;

    function invalid(text) {
        return dom.domError("SyntaxError", "Failed to execute 'querySelector': '" + text + "' is not a valid selector.");
    }

    // ---- parsing -----------------------------------------------------------------------------

    function Parser(text) {
        this.text = text;
        this.at = 0;
    }
    Parser.prototype.peek = function () {
        return this.text.charAt(this.at);
    };
    Parser.prototype.space = function () {
        var start = this.at;
        while (/[ \t\n\r\f]/.test(this.peek()) && this.peek() !== "") {
            ++this.at;
        }
        return this.at > start;
    };
    Parser.prototype.fail = function () {
        throw invalid(this.text);
    };
    Parser.prototype.ident = function () {
        var out = "", start = this.at;
        for (;;) {
            var c = this.peek();
            if (c === "\\") {
                var hex = /^[0-9A-Fa-f]{1,6} ?/.exec(this.text.slice(this.at + 1, this.at + 8));
                if (hex) {
                    out += String.fromCodePoint(Math.min(parseInt(hex[0], 16), 0x10FFFF) || 0xFFFD);
                    this.at += 1 + hex[0].length;
                } else if (this.at + 1 < this.text.length) {
                    out += this.text.charAt(this.at + 1);
                    this.at += 2;
                } else {
                    this.fail();
                }
            } else if (c !== "" && (/[A-Za-z0-9_\-]/.test(c) || c.charCodeAt(0) >= 0xA0)) {
                out += c;
                ++this.at;
            } else {
                break;
            }
        }
        // An identifier cannot begin with a digit unless the digit is escaped.
        if (!out || (/^-?[0-9]/.test(this.text.slice(start, this.at)))) {
            this.fail();
        }
        return out;
    };
    Parser.prototype.string = function () {
        var quote = this.peek();
        var end = this.text.indexOf(quote, this.at + 1);
        if (end < 0) {
            this.fail();
        }
        var value = this.text.slice(this.at + 1, end).replace(/\\(.)/g, "$1");
        this.at = end + 1;
        return value;
    };
    Parser.prototype.list = function (closing) {
        var list = [];
        for (;;) {
            this.space();
            list.push(this.complex());
            this.space();
            var c = this.peek();
            if (c === ",") {
                ++this.at;
            } else if (c === closing) {
                return list;
            } else {
                this.fail();
            }
        }
    };
    // Compounds and the combinators between them, left to right: [compound, ">", compound ...].
    Parser.prototype.complex = function () {
        var parts = [this.compound()];
        for (;;) {
            var spaced = this.space();
            var c = this.peek();
            if (c === ">" || c === "+" || c === "~") {
                ++this.at;
                this.space();
                parts.push(c, this.compound());
            } else if (spaced && c !== "" && c !== "," && c !== ")") {
                parts.push(" ", this.compound());
            } else {
                return parts;
            }
        }
    };
    Parser.prototype.compound = function () {
        var tests = [], c = this.peek();
        if (c === "*") {
            ++this.at;
        } else if (c === "\\" || /[A-Za-z_\-]/.test(c) || c.charCodeAt(0) >= 0xA0) {
            var name = this.ident();
            tests.push(function (element) { return element.tagName === name; });
        }
        var start = this.at;
        for (;;) {
            c = this.peek();
            if (c === "#") {
                ++this.at;
                tests.push(attributeTest("id", "=", this.ident(), false));
            } else if (c === ".") {
                ++this.at;
                tests.push(attributeTest("class", "~=", this.ident(), false));
            } else if (c === "[") {
                tests.push(this.attribute());
            } else if (c === ":") {
                tests.push(this.pseudo());
            } else {
                break;
            }
        }
        if (!tests.length && this.at === start && this.text.charAt(start - 1) !== "*") {
            this.fail();
        }
        return tests;
    };
    Parser.prototype.attribute = function () {
        ++this.at;
        this.space();
        var name = this.ident();
        this.space();
        var operator = /^[~|^$*]?=/.exec(this.text.slice(this.at, this.at + 2));
        var value = null, folded = false;
        if (operator) {
            this.at += operator[0].length;
            this.space();
            var c = this.peek();
            value = c === "\"" || c === "'" ? this.string() : this.ident();
            this.space();
            if (/[iIsS]/.test(this.peek())) {
                folded = this.peek().toLowerCase() === "i";
                ++this.at;
                this.space();
            }
        }
        if (this.peek() !== "]") {
            this.fail();
        }
        ++this.at;
        return attributeTest(name, operator ? operator[0] : null, value, folded);
    };
    Parser.prototype.pseudo = function () {
        ++this.at;
        var name = this.ident().toLowerCase();
        if (name === "not") {
            if (this.peek() !== "(") {
                this.fail();
            }
            ++this.at;
            var inner = this.list(")");
            ++this.at;
            return function (element) { return !matchesList(element, inner); };
        }
        if (/^nth-(last-)?(child|of-type)$/.test(name)) {
            var close = this.peek() === "(" ? this.text.indexOf(")", this.at) : -1;
            var step = close < 0 ? null : nthStep(this.text.slice(this.at + 1, close));
            if (!step) {
                this.fail();
            }
            this.at = close + 1;
            return nthTest(name.indexOf("last") > 0, name.endsWith("of-type"), step[0], step[1]);
        }
        var test = structural[name];
        if (!test) {
            this.fail();
        }
        return test;
    };

    // The a and b of "an+b" (also "odd", "even", "n", "-n+3", "5"), or null.
    function nthStep(text) {
        text = text.trim().toLowerCase();
        if (text === "odd" || text === "even") {
            return [2, text === "odd" ? 1 : 0];
        }
        var match = /^([+-]?[0-9]*)n(?:\s*([+-])\s*([0-9]+))?$/.exec(text);
        if (match) {
            var a = match[1] === "" || match[1] === "+" ? 1 : match[1] === "-" ? -1 : parseInt(match[1], 10);
            return [a, match[2] ? parseInt(match[2] + match[3], 10) : 0];
        }
        return /^[+-]?[0-9]+$/.test(text) ? [0, parseInt(text, 10)] : null;
    }

    // Whether an element is at a place a*n+b (counted from 1, from the end when `fromEnd`) among its
    // element siblings (of its own name when `ofType`), for some n >= 0.
    function nthTest(fromEnd, ofType, a, b) {
        return function (element) {
            var parent = element.parentNode;
            if (!parent) {
                return false;
            }
            var siblings = dom.lists(parent).elements, place;
            if (ofType) {
                place = 0;
                var stop = element._place, step = fromEnd ? -1 : 1;
                for (var i = fromEnd ? siblings.length - 1 : 0; i !== stop; i += step) {
                    place += siblings[i].tagName === element.tagName ? 1 : 0;
                }
                place += 1;
            } else {
                place = fromEnd ? siblings.length - element._place : element._place + 1;
            }
            return a === 0 ? place === b : (place - b) / a >= 0 && (place - b) % a === 0;
        };
    }

    function attributeTest(name, operator, value, folded) {
        return function (element) {
            var actual = element.getAttribute(name);
            if (actual === null || operator === null) {
                return actual !== null;
            }
            var wanted = value;
            if (folded) {
                actual = actual.toLowerCase();
                wanted = wanted.toLowerCase();
            }
            switch (operator) {
            case "=": return actual === wanted;
            case "~=": return wanted !== "" && !/\s/.test(wanted) && actual.split(/[ \t\n\r\f]+/).indexOf(wanted) >= 0;
            case "|=": return actual === wanted || actual.startsWith(wanted + "-");
            case "^=": return wanted !== "" && actual.startsWith(wanted);
            case "$=": return wanted !== "" && actual.endsWith(wanted);
            default: return wanted !== "" && actual.indexOf(wanted) >= 0;
            }
        };
    }

    var structural = {
        root: function (element) { return !!element.parentNode && element.parentNode.nodeType === 9; },
        empty: function (element) {
            return !element._kids.some(function (kid) {
                return kid.nodeType === 1 || ((kid.nodeType === 3 || kid.nodeType === 4) && kid.data !== "");
            });
        },
        "first-child": function (element) { return !element.previousElementSibling; },
        "last-child": function (element) { return !element.nextElementSibling; },
        "only-child": function (element) { return !element.previousElementSibling && !element.nextElementSibling; },
        "first-of-type": nthTest(false, true, 0, 1),
        "last-of-type": nthTest(true, true, 0, 1),
        "only-of-type": function (element) {
            return structural["first-of-type"](element) && structural["last-of-type"](element);
        }
    };

    // ---- matching ----------------------------------------------------------------------------

    function matchesCompound(element, tests) {
        for (var i = 0; i < tests.length; ++i) {
            if (!tests[i](element)) {
                return false;
            }
        }
        return true;
    }

    // Whether `element` matches parts[0..end] with parts[end] matched by it (right to left).
    function matchesFrom(element, parts, end) {
        if (!matchesCompound(element, parts[end])) {
            return false;
        }
        if (end === 0) {
            return true;
        }
        var combinator = parts[end - 1];
        var step = combinator === " " || combinator === ">" ? "parentElement" : "previousElementSibling";
        for (var other = element[step]; other; other = other[step]) {
            if (matchesFrom(other, parts, end - 2)) {
                return true;
            }
            if (combinator === ">" || combinator === "+") {
                return false;
            }
        }
        return false;
    }

    function matchesList(element, list) {
        for (var i = 0; i < list.length; ++i) {
            if (matchesFrom(element, list[i], list[i].length - 1)) {
                return true;
            }
        }
        return false;
    }

    var parsed = Object.create(null), parsedCount = 0;
    function selectorList(text) {
        text = String(text);
        if (parsed[text]) {
            return parsed[text];
        }
        if (text.length > kLongestSelector) {
            throw invalid(text.slice(0, 40) + "...");
        }
        var parser = new Parser(text);
        var list = parser.list("");
        if (++parsedCount > 256) {
            parsed = Object.create(null);
            parsedCount = 0;
        }
        return (parsed[text] = list);
    }

    function select(root, text, first) {
        var list = selectorList(text), found = [];
        for (var node = following(root, root); node; node = following(node, root)) {
            if (node.nodeType === 1 && matchesList(node, list)) {
                if (first) {
                    return node;
                }
                found.push(node);
            }
        }
        return first ? null : dom.makeList(found);
    }

    [dom.Element.prototype, dom.XMLDocument.prototype].forEach(function (proto) {
        proto.querySelector = function (text) { return select(this, text, true); };
        proto.querySelectorAll = function (text) { return select(this, text, false); };
    });
    dom.Element.prototype.matches = function (text) {
        return matchesList(this, selectorList(text));
    };
    dom.Element.prototype.closest = function (text) {
        var list = selectorList(text);
        for (var element = this; element && element.nodeType === 1; element = element.parentNode) {
            if (matchesList(element, list)) {
                return element;
            }
        }
        return null;
    };
})(typeof TXMLParser === "object" ? TXMLParser : null);
