// The text fields a game's login or chat box is made of, as script sees them without typing:
// values from the page and from script, their defaults, attributes, types and limits, and the
// events a field sends when script changes it. Logs "inputs: ..." lines and "inputs: done".
(function () {
    "use strict";
    var page = comparisonPage("inputs"), say = page.say, attempt = page.attempt;
    var name = document.getElementById("name"), notes = document.getElementById("notes");
    function show(value) { return JSON.stringify(value); }

    say("parsed input " + [show(name.value), show(name.defaultValue), name.type, name.maxLength, show(name.placeholder),
                           name.disabled, name.readOnly, name.tagName, name instanceof HTMLInputElement].join(" "));
    say("parsed textarea " + [show(notes.value), show(notes.defaultValue), notes.type, notes.maxLength, notes.tagName,
                              notes instanceof HTMLTextAreaElement].join(" "));

    var heard = [];
    ["input", "change", "focus", "blur", "keydown"].forEach(function (type) {
        name.addEventListener(type, function () { heard.push(type); });
    });
    name.value = "bob";
    say("value set " + [show(name.value), show(name.getAttribute("value")), show(name.defaultValue),
                        "events " + heard.join(",")].join(" "));
    name.value = 12;
    say("value number " + show(name.value) + " " + typeof name.value);
    name.value = null;
    say("value null " + show(name.value));
    name.defaultValue = "zed";
    say("defaultValue set " + show(name.value) + " " + show(name.getAttribute("value")));
    name.setAttribute("value", "attr");
    say("value attribute after a set " + show(name.value));
    name.value = "a very long name";
    say("longer than maxlength " + show(name.value));

    var made = document.createElement("input");
    say("created " + [show(made.value), made.type, made.maxLength, show(made.placeholder), made.disabled,
                      show(made.getAttribute("type"))].join(" "));
    made.type = "password";
    say("type set " + made.type + " " + made.getAttribute("type"));
    made.type = "no-such-type";
    say("unknown type " + made.type + " " + made.getAttribute("type"));
    made.type = "NUMBER";
    made.value = "12abc";
    say("number field " + made.type + " " + show(made.value));
    made.value = " 7 ";
    say("number field spaces " + show(made.value));
    made.maxLength = 4;
    say("maxLength set " + made.maxLength + " " + made.getAttribute("maxlength"));
    attempt("maxLength negative", function () { made.maxLength = -2; return made.maxLength; });
    made.disabled = true;
    made.readOnly = true;
    say("flags " + made.hasAttribute("disabled") + " " + made.hasAttribute("readonly") + " " +
        show(made.getAttribute("disabled")));
    made.placeholder = "pick";
    say("placeholder " + made.getAttribute("placeholder"));

    var area = document.createElement("textarea");
    area.value = "a\r\nb";
    say("textarea value " + show(area.value) + " " + area.value.length + " text " + show(area.textContent));
    area.textContent = "from text";
    say("textarea text " + show(area.value) + " " + show(area.defaultValue));
    say("events after all " + heard.join(","));
    say("done");
})();
