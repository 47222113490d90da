// The element calls game menus and HUDs are made of: making, finding and moving elements,
// attributes, ids and class names, class lists, data sets, inline styles and text. Logs
// "elements: ..." lines and "elements: done".
(function () {
    "use strict";
    var page = comparisonPage("elements"), say = page.say, attempt = page.attempt;
    var hud = document.getElementById("hud");
    function names(list) {
        return Array.prototype.map.call(list, function (node) { return node.id || node.localName; }).join(",");
    }

    say("parsed " + [hud.tagName, hud.localName, hud.nodeName, hud.id, JSON.stringify(hud.className),
                     hud.children.length, hud.childNodes.length, hud.firstElementChild && hud.firstElementChild.className,
                     hud.parentNode === document.body, hud.textContent].join(" "));
    say("found " + [document.getElementById("value").textContent, document.getElementById("none"),
                    names(document.getElementsByClassName("label")), names(document.getElementsByClassName("big label")),
                    names(document.getElementsByTagName("span")), names(document.getElementsByTagName("SPAN")),
                    document.querySelector(".big").id, names(document.querySelectorAll("span.label")),
                    document.querySelector("#hud").id, names(document.querySelectorAll("canvas"))].join(" "));

    var list = hud.classList;
    say("class list " + [list.length, list.item(0), list.item(1), list.item(2), list.contains("top"),
                         list.contains("pan"), list.value, list.toString(), hud.classList === list].join(" "));
    list.add("shown", "top");
    say("add " + JSON.stringify(hud.className) + " " + list.length);
    list.remove("panel", "absent");
    say("remove " + JSON.stringify(hud.className));
    say("toggle " + [list.toggle("open"), hud.className, list.toggle("open"), hud.className, list.toggle("x", true),
                     list.toggle("x", true), list.toggle("y", false), hud.className].join(" "));
    say("replace " + list.replace("x", "z") + " " + list.replace("missing", "q") + " " + hud.className);
    attempt("add empty", function () { list.add(""); return hud.className; });
    attempt("add with a space", function () { list.add("a b"); return hud.className; });
    attempt("contains with a space", function () { return list.contains("a b"); });
    var iterated = [];
    list.forEach(function (token, index) { iterated.push(index + ":" + token); });
    say("iterate " + iterated.join(",") + " spread " + Array.from(list).join(","));
    hud.className = "  one\ttwo one ";
    say("className set " + list.length + " " + JSON.stringify(list.value) + " " + list.item(2));
    list.add("three");
    say("add after a messy class " + JSON.stringify(hud.getAttribute("class")));

    say("dataset " + [hud.dataset.level, hud.dataset.bestScore, hud.dataset.missing, "level" in hud.dataset,
                      typeof hud.dataset.level].join(" "));
    hud.dataset.playerName = "ann";
    hud.dataset.level = 4;
    delete hud.dataset.bestScore;
    say("dataset set " + [hud.getAttribute("data-player-name"), hud.getAttribute("data-level"),
                          hud.hasAttribute("data-best-score"), Object.keys(hud.dataset).sort().join(",")].join(" "));

    var box = document.createElement("DIV");
    say("created " + [box.tagName, box.localName, box.id, JSON.stringify(box.className), box.parentNode,
                      box.isConnected, box.getAttribute("id"), box.hasAttribute("id"), box.attributes && box.attributes.length].join(" "));
    box.id = "box";
    box.setAttribute("Data-Kind", 5);
    box.setAttribute("title", "t");
    say("attributes " + [box.getAttribute("data-kind"), typeof box.getAttribute("data-kind"), box.getAttribute("DATA-KIND"),
                         box.hasAttribute("title"), box.id, document.getElementById("box")].join(" "));
    box.removeAttribute("title");
    box.removeAttribute("never");
    say("removed " + box.hasAttribute("title") + " " + box.getAttribute("title"));
    attempt("toggleAttribute", function () {
        return [box.toggleAttribute("hidden"), box.hasAttribute("hidden"), box.getAttribute("hidden"),
                box.toggleAttribute("hidden"), box.toggleAttribute("hidden", false)].join(" ");
    });
    attempt("bad name", function () { return document.createElement("a b"); });
    attempt("bad attribute", function () { box.setAttribute("a b", "x"); return box.getAttribute("a b"); });

    document.body.appendChild(box);
    say("appended " + [box.isConnected, document.getElementById("box") === box, box.parentNode === document.body,
                       document.body.lastChild === box, document.body.lastElementChild === box].join(" "));
    var label = document.createElement("span");
    label.textContent = "<b>hi</b>";
    box.appendChild(label);
    box.appendChild(document.createTextNode(" & more"));
    say("text " + [JSON.stringify(box.textContent), label.childNodes.length, label.firstChild.nodeType,
                   JSON.stringify(label.firstChild.nodeValue), box.innerHTML].join(" "));
    label.textContent = "";
    say("emptied " + label.childNodes.length + " " + JSON.stringify(box.textContent));
    box.textContent = "plain";
    say("replaced by text " + box.childNodes.length + " " + label.parentNode + " " + box.innerHTML);

    var style = box.style;
    style.width = "120px";
    style.backgroundColor = "red";
    style.setProperty("margin-top", "4px");
    style.left = 10;
    style.zIndex = 3;
    style.opacity = 0.5;
    say("style " + [style.width, style.backgroundColor, style.getPropertyValue("background-color"), style.marginTop,
                    JSON.stringify(style.left), JSON.stringify(style.zIndex), JSON.stringify(style.opacity),
                    JSON.stringify(style.height), style.getPropertyValue("width")].join(" "));
    say("style attribute " + JSON.stringify(box.getAttribute("style")) + " css " + JSON.stringify(style.cssText) +
        " mode " + document.compatMode);
    style.width = "";
    say("style cleared " + JSON.stringify(style.width) + " " + JSON.stringify(style.cssText) + " removed " +
        JSON.stringify(style.removeProperty("margin-top")) + " " + JSON.stringify(style.cssText));
    style.cssText = "display: none; position: absolute";
    say("cssText set " + style.display + " " + style.position + " " + JSON.stringify(style.backgroundColor) + " " +
        JSON.stringify(style.cssText));
    style.display = "";
    box.setAttribute("style", "color: blue; top: 5px");
    say("style from attribute " + style.color + " " + style.top);

    // Moving and removing.
    var first = document.createElement("i"), second = document.createElement("b");
    first.id = "first";
    second.id = "second";
    box.textContent = "";
    box.appendChild(first);
    box.insertBefore(second, first);
    say("inserted " + names(box.childNodes));
    box.appendChild(second);
    say("moved " + names(box.childNodes));
    box.removeChild(first);
    say("removed child " + names(box.childNodes) + " " + first.parentNode);
    box.remove();
    say("removed box " + box.isConnected + " " + document.getElementById("box") + " " + second.isConnected);
    box = first = second = label = style = list = null;

    // What script sets on an element stays for the element's life, however it is found again after
    // collections (none of these elements is held meanwhile), and so do listeners and weak map keys.
    hud.note = "hud";
    hud = null;
    document.getElementById("hud").childNodes[0].note = "first label";
    document.querySelector("#value").note = "value";
    document.getElementById("value").firstChild.note = "value text";
    (function () {
        var made = document.createElement("p");
        made.id = "made";
        made.note = "made";
        made.appendChild(document.createElement("i")).note = "made kid";
        document.body.appendChild(made);
        var loose = document.createElement("section");
        loose.appendChild(document.createElement("u")).note = "kid of a held box";
        window.heldBox = loose;
        var removed = document.body.appendChild(document.createElement("q"));
        removed.note = "removed";
        window.heldRemoved = removed.parentNode.removeChild(removed);
        window.marks = new WeakMap([[document.getElementById("made"), "marked"]]);
        document.getElementById("made").addEventListener("ping", function () { window.heardOnMade = true; });
    })();
    document.body.addEventListener("ping", function (event) { window.pingTarget = event.target.note; });
    var frames = 0;
    function churn() {
        var junk = [];
        for (var i = 0; i < 20000; ++i) {
            junk.push({ index: i, text: "junk " + i });
        }
        for (i = 0; i < 500; ++i) {
            document.createElement("div").note = i;
        }
        if (++frames < 40) {
            requestAnimationFrame(churn);
            return;
        }
        document.querySelector("span.label").dispatchEvent(new Event("ping", { bubbles: true }));
        say("kept through collections " + [
            document.getElementById("hud").note, document.getElementsByClassName("label")[0].note,
            document.getElementById("hud").lastChild.note, document.getElementById("value").childNodes[0].note,
            document.getElementById("made").note, document.querySelector("#made").firstChild.note,
            heldBox.firstChild.note, heldRemoved.note, window.pingTarget, marks.get(document.getElementById("made")),
            document.getElementById("made").dispatchEvent(new Event("ping")) && window.heardOnMade,
            document.getElementById("hud") === document.querySelectorAll("div")[0]].join(" | "));
        say("done");
    }
    requestAnimationFrame(churn);
})();
