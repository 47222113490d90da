// Asks webgl-depth-stencil.js for a page canvas with the depth and stencil flags the address's query
// gives (?depth=true&stencil=false); without depth and with stencil where it gives none.
(function () {
    var attributes = { depth: false, stencil: true };
    var search = (window.location && window.location.search) || "";
    ["depth", "stencil"].forEach(function (name) {
        var match = new RegExp("[?&]" + name + "=(true|false)").exec(search);
        if (match) {
            attributes[name] = match[1] === "true";
        }
    });
    window.pageAttributes = attributes;
})();
