// The page's performance timeline as games time their loading with it: marks and measures as
// PerformanceMark / PerformanceMeasure entries, kept in time order, found by name and type, and
// cleared. Pure script over performance.now().
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var global = native && (native.global || Function("return this")());
    if (!adapter || !adapter.base || !global || !global.performance || adapter.performanceEntries) {
        return;
    }
    var DOMException = adapter.base.DOMException;
    var performance = global.performance;

    // Marks and measures, each with a copy of its detail; others cannot be made by a page.
    function PerformanceEntry() { throw new TypeError("Illegal constructor"); }
    PerformanceEntry.prototype.toJSON = function () {
        return { name: this.name, entryType: this.entryType, startTime: this.startTime, duration: this.duration };
    };
    function fillEntry(entry, name, entryType, startTime, duration, detail) {
        var copied = detail === undefined || detail === null ? null :
            typeof global.structuredClone === "function" ? global.structuredClone(detail) : detail;
        Object.defineProperties(entry, {
            name: { value: String(name), enumerable: true },
            entryType: { value: entryType, enumerable: true },
            startTime: { value: startTime, enumerable: true },
            duration: { value: duration, enumerable: true },
            detail: { value: copied, enumerable: true }
        });
        return entry;
    }
    function startTimeOf(value, what) {
        var time = Number(value);
        if (!(time >= 0)) {
            throw new TypeError("Failed to execute '" + what + "' on 'Performance': '" + what +
                "' cannot have a negative time stamp.");
        }
        return time;
    }
    function PerformanceMark(name, options) {
        if (arguments.length < 1) {
            throw new TypeError("Failed to construct 'PerformanceMark': 1 argument required, but only 0 present.");
        }
        options = options || {};
        var startTime = options.startTime === undefined ? performance.now() : startTimeOf(options.startTime, "mark");
        fillEntry(this, name, "mark", startTime, 0, options.detail);
    }
    PerformanceMark.prototype = Object.create(PerformanceEntry.prototype);
    PerformanceMark.prototype.constructor = PerformanceMark;
    function PerformanceMeasure() { throw new TypeError("Illegal constructor"); }
    PerformanceMeasure.prototype = Object.create(PerformanceEntry.prototype);
    PerformanceMeasure.prototype.constructor = PerformanceMeasure;

    // In start-time order; an entry goes after those that started at the same time.
    var entries = [];
    function keep(entry) {
        var at = entries.length;
        while (at > 0 && entries[at - 1].startTime > entry.startTime) {
            --at;
        }
        entries.splice(at, 0, entry);
        return entry;
    }
    // A mark's name stands for its latest time; a number is a time itself.
    function timeOf(value) {
        if (typeof value === "string") {
            for (var i = entries.length - 1; i >= 0; --i) {
                if (entries[i].entryType === "mark" && entries[i].name === value) {
                    return entries[i].startTime;
                }
            }
            throw new DOMException("Failed to execute 'measure' on 'Performance': The mark '" + value +
                "' does not exist.", "SyntaxError");
        }
        return startTimeOf(value, "measure");
    }
    function measure(name, startOrOptions, endMark) {
        if (arguments.length < 1) {
            throw new TypeError("Failed to execute 'measure' on 'Performance': 1 argument required, but only 0 present.");
        }
        var options = null;
        if (startOrOptions && typeof startOrOptions === "object" &&
            ["start", "end", "duration", "detail"].some(function (key) { return startOrOptions[key] !== undefined; })) {
            options = startOrOptions;
            if (endMark !== undefined) {
                throw new TypeError("Failed to execute 'measure' on 'Performance': If a non-empty " +
                    "PerformanceMeasureOptions object was passed, |end_mark| must not be passed.");
            }
            if (options.start === undefined && options.end === undefined) {
                throw new TypeError("Failed to execute 'measure' on 'Performance': If a non-empty " +
                    "PerformanceMeasureOptions object was passed, at least one of its 'start' or 'end' " +
                    "properties must be present.");
            }
            if (options.start !== undefined && options.end !== undefined && options.duration !== undefined) {
                throw new TypeError("Failed to execute 'measure' on 'Performance': If a non-empty " +
                    "PerformanceMeasureOptions object was passed, it must not have all of its 'start', " +
                    "'duration', and 'end' properties defined");
            }
        }
        var end, start;
        if (endMark !== undefined) {
            end = timeOf(endMark);
        } else if (options && options.end !== undefined) {
            end = timeOf(options.end);
        } else if (options && options.start !== undefined && options.duration !== undefined) {
            end = timeOf(options.start) + startTimeOf(options.duration, "measure");
        } else {
            end = performance.now();
        }
        if (options && options.start !== undefined) {
            start = timeOf(options.start);
        } else if (options && options.duration !== undefined && options.end !== undefined) {
            start = end - startTimeOf(options.duration, "measure");
        } else if (!options && startOrOptions !== undefined && (typeof startOrOptions !== "object" || startOrOptions === null)) {
            start = timeOf(startOrOptions === null ? 0 : startOrOptions);
        } else {
            start = 0;
        }
        var entry = Object.create(PerformanceMeasure.prototype);
        return keep(fillEntry(entry, name, "measure", start, end - start, options ? options.detail : undefined));
    }
    function clear(entryType, name) {
        entries = entries.filter(function (entry) {
            return entry.entryType !== entryType || (name !== undefined && entry.name !== String(name));
        });
    }

    var methods = {
        mark: function (name, options) {
            if (arguments.length < 1) {
                throw new TypeError("Failed to execute 'mark' on 'Performance': 1 argument required, but only 0 present.");
            }
            return keep(new PerformanceMark(name, options));
        },
        measure: measure,
        getEntries: function () { return entries.slice(); },
        getEntriesByName: function (name, type) {
            return entries.filter(function (entry) {
                return entry.name === String(name) && (type === undefined || entry.entryType === type);
            });
        },
        getEntriesByType: function (type) {
            return entries.filter(function (entry) { return entry.entryType === type; });
        },
        clearMarks: function (name) { clear("mark", name); },
        clearMeasures: function (name) { clear("measure", name); },
        clearResourceTimings: function () {},
        setResourceTimingBufferSize: function () {},
        toJSON: function () { return { timeOrigin: performance.timeOrigin }; }
    };
    if (!("timeOrigin" in performance)) {
        performance.timeOrigin = Date.now() - performance.now();
    }
    Object.keys(methods).forEach(function (name) {
        if (!(name in performance)) {
            performance[name] = methods[name];
        }
    });

    adapter.performanceEntries = true;
    var globals = {
        PerformanceEntry: PerformanceEntry, PerformanceMark: PerformanceMark, PerformanceMeasure: PerformanceMeasure
    };
    Object.keys(globals).forEach(function (name) {
        if (!(name in global)) {
            global[name] = globals[name];
        }
    });
})(typeof tavix_native === "object" ? tavix_native : null);
