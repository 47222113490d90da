// Fills localStorage with "?keys=N" items, then walks them as a game listing its saves does: key(i)
// for every i below length, then getItem of each key; then fills sessionStorage with as many. Logs
// "ls: fill=MS walk=MS read=MS sfill=MS keys=N" (keys: how many the walk found). Each phase runs
// in slices of "?slice=S" calls (250 unless told), one task each: a slow side would otherwise meet
// its script time limit, and a game writing its save in one task is a slice of thousands. The
// times add up the slices alone; work a side does between tasks (committing to the disk) is not
// in them.
(function () {
    "use strict";
    function parameter(name, fallback) {
        return Number((new RegExp("[?&]" + name + "=(\\d+)").exec(location.search) || [])[1] || fallback);
    }
    var count = parameter("keys", 10000);
    var kSlice = Math.max(1, parameter("slice", 250));
    var times = {}, keys = [], found = 0;

    // Runs step(i) while more(i), a slice a task, adding the slices' time to `name`; then next().
    function phase(name, more, step, next) {
        var i = 0;
        times[name] = 0;
        function slice() {
            var start = performance.now();
            for (var end = i + kSlice; i < end && more(i); ++i) {
                step(i);
            }
            times[name] += performance.now() - start;
            setTimeout(more(i) ? slice : next, 0);
        }
        slice();
    }

    localStorage.clear();
    sessionStorage.clear();
    phase("fill", function (i) { return i < count; }, function (i) {
        localStorage.setItem("save" + i, "slot " + i);
    }, function () {
        phase("walk", function (i) { return i < localStorage.length; }, function (i) {
            keys.push(localStorage.key(i));
        }, function () {
            phase("read", function (i) { return i < keys.length; }, function (i) {
                found += localStorage.getItem(keys[i]) === null ? 0 : 1;
            }, function () {
                phase("sfill", function (i) { return i < count; }, function (i) {
                    sessionStorage.setItem("save" + i, "slot " + i);
                }, function () {
                    found = sessionStorage.length === count ? found : -1;
                    localStorage.clear();
                    sessionStorage.clear();
                    console.log("ls: fill=" + times.fill.toFixed(1) + " walk=" + times.walk.toFixed(1) +
                                " read=" + times.read.toFixed(1) + " sfill=" + times.sfill.toFixed(1) +
                                " keys=" + found);
                });
            });
        });
    });
})();
