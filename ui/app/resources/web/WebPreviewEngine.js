// The web-page preview's engine. It runs beside the previewed page in a
// world of its own (the page's scripts see neither it nor the channel):
// it selects the page's elements, reports the hovered and selected
// elements' rectangles (document coordinates, CSS pixels) and the
// selection to the application, and applies the fonts and sizes the
// application sends to the selected elements. Library faces arrive as
// files from FontFeed and are registered with the FontFace API, once per
// page load.
(function () {
    "use strict";
    if (window.__webPreviewEngine)
        return;
    var engine = (window.__webPreviewEngine = {});
    var bridge = null;
    var feed = null;
    var selected = [];
    var hovered = null;
    var overAnchor = false;
    var changed = [];
    var changeIndex = -1;
    var families = {};     // font id -> page family
    var faceLoads = {};    // font id -> promise of the face's load
    var mutationPending = false;

    function rectOf(element) {
        var r = element.getBoundingClientRect();
        return [r.left + window.scrollX, r.top + window.scrollY, r.width, r.height];
    }

    function report() {
        if (!bridge)
            return;
        if (hovered && hovered.isConnected) {
            var h = rectOf(hovered);
            bridge.setHoverRect(h[0], h[1], h[2], h[3]);
        } else {
            bridge.setHoverRect(0, 0, 0, 0);
        }
        selected = selected.filter(function (element) { return element.isConnected; });
        if (!selected.length)
            bridge.addSelectionRect(0, 0, 0, 0, false);
        selected.forEach(function (element, i) {
            var r = rectOf(element);
            bridge.addSelectionRect(r[0], r[1], r[2], r[3], i > 0);
        });
    }

    function describe() {
        if (!bridge)
            return;
        var element = selected[selected.length - 1];
        var classes = element && typeof element.className === "string" ? element.className : "";
        bridge.selectionChanged(selected.length, element ? element.tagName : "", element ? element.id || "" : "",
                                classes, element && element.dataset && element.dataset.libraryFontId
                                             ? element.dataset.libraryFontId : "");
        if (element)
            bridge.notifySelectedFontSize(parseFloat(window.getComputedStyle(element).fontSize) || 0);
    }

    function select(elements) {
        selected = elements;
        describe();
        report();
    }

    function markChanged(element) {
        if (changed.indexOf(element) < 0)
            changed.push(element);
    }

    document.addEventListener("mouseover", function (event) {
        hovered = event.target;
        var anchor = !!(event.target.closest && event.target.closest("a[href]"));
        if (bridge && anchor !== overAnchor)
            bridge.notifyOverAnchor(anchor);
        overAnchor = anchor;
        report();
    }, true);

    document.addEventListener("click", function (event) {
        var element = event.target;
        if (!bridge || event.altKey || !(element instanceof Element))
            return;
        var extend = event.ctrlKey || event.metaKey;
        bridge.isPaintMode(function (paint) {
            if (paint) {
                select([element]);
                bridge.paintModeClick();
                return;
            }
            if (!extend) {
                select([element]);
                return;
            }
            var at = selected.indexOf(element);
            var next = selected.slice();
            if (at >= 0)
                next.splice(at, 1);
            else
                next.push(element);
            select(next);
        });
    }, true);

    new MutationObserver(function () {
        if (!bridge || mutationPending)
            return;
        mutationPending = true;
        window.requestAnimationFrame(function () {
            mutationPending = false;
            bridge.notifyDOMMutation();
            report();
        });
    }).observe(document.documentElement, {childList: true, subtree: true, attributes: true});

    window.addEventListener("resize", report);

    // The feed's base64 as bytes. A CJK face is some 22 MB of text: atob and
    // a copy loop over it took twice as long as one pass over the text; its
    // characters read as bytes (TextEncoder writes ASCII one byte each, in
    // one native pass) halve the pass again against charCodeAt.
    var base64Codes = (function () {
        var codes = new Uint8Array(256);
        var letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (var i = 0; i < letters.length; ++i)
            codes[letters.charCodeAt(i)] = i;
        return codes;
    })();
    var asciiEncoder = new TextEncoder();
    var asciiScratch = null; // kept for texts of a feed's piece and shorter
    var kScratchLength = 1536 * 1024;

    function base64Length(text) {
        var length = text.length - (text.length % 4);
        var pad = 0;
        if (length && text.charCodeAt(length - 1) === 61)
            pad = text.charCodeAt(length - 2) === 61 ? 2 : 1;
        return (length / 4) * 3 - pad;
    }

    // Decodes text into bytes from offset on; false if it does not fit or is
    // not ASCII.
    function decodeBase64Into(text, bytes, offset) {
        var codes = base64Codes;
        var decoded = base64Length(text);
        if (offset < 0 || offset + decoded > bytes.length)
            return false;
        var ascii;
        if (text.length > kScratchLength) {
            ascii = new Uint8Array(text.length);
        } else {
            asciiScratch = asciiScratch || new Uint8Array(kScratchLength);
            ascii = asciiScratch;
        }
        var encoded = asciiEncoder.encodeInto(text, ascii);
        if (encoded.read !== text.length || encoded.written !== text.length)
            return false;
        var length = text.length - (text.length % 4);
        var pad = (length / 4) * 3 - decoded;
        var whole = pad ? length - 4 : length;
        var out = offset;
        var i = 0;
        for (; i < whole; i += 4) {
            var word = (codes[ascii[i]] << 18) | (codes[ascii[i + 1]] << 12) | (codes[ascii[i + 2]] << 6) |
                       codes[ascii[i + 3]];
            bytes[out++] = word >>> 16;
            bytes[out++] = (word >>> 8) & 255;
            bytes[out++] = word & 255;
        }
        if (pad) {
            var last = (codes[ascii[i]] << 18) | (codes[ascii[i + 1]] << 12) | (pad === 1 ? codes[ascii[i + 2]] << 6 : 0);
            bytes[out++] = last >>> 16;
            if (pad === 1)
                bytes[out++] = (last >>> 8) & 255;
        }
        return true;
    }

    function bytesOfBase64(text) {
        var bytes = new Uint8Array(base64Length(text));
        return decodeBase64Into(text, bytes, 0) ? bytes.buffer : null;
    }

    // The face's bytes from the feed's pieces (null if one fails). The
    // later pieces are all asked for as soon as the first answers, and each
    // is decoded as it arrives while the next are still on their way.
    function fetchFace(token, postScriptName, done) {
        feed.faceData(token, postScriptName, 0, function (first) {
            if (!first || !(first.size > 0) || !(first.pieces > 0)) {
                done(null);
                return;
            }
            var bytes = new Uint8Array(first.size);
            var left = first.pieces;
            var failed = false;
            function take(piece) {
                if (failed)
                    return;
                if (!piece || piece.size !== first.size || typeof piece.data !== "string" ||
                    !decodeBase64Into(piece.data, bytes, piece.offset)) {
                    failed = true;
                    done(null);
                    return;
                }
                if (--left === 0)
                    done(bytes.buffer);
            }
            for (var i = 1; i < first.pieces; ++i)
                feed.faceData(token, postScriptName, i, take);
            take(first);
        });
    }

    // ---- Page functions the application calls ----

    window.addFontFace = function(fontID, pageFamily, token, postScriptName) {
        if (faceLoads[fontID])
            return;
        families[fontID] = pageFamily;
        faceLoads[fontID] = new Promise(function (resolve) {
            if (!feed) {
                resolve(false);
                return;
            }
            fetchFace(String(token), String(postScriptName || ""), function (data) {
                if (!data) {
                    resolve(false);
                    return;
                }
                var face = new FontFace(pageFamily, data);
                face.load().then(function (loaded) {
                    document.fonts.add(loaded);
                    resolve(true);
                }, function () { resolve(false); });
            });
        });
    };

    // A font (fontID given) and a size (0 keeps it) for the selection; with
    // no font only the size changes. The element is marked with the face
    // picked for it (pickedID), which fontID may be the twin of.
    window.applyFont = function (fullName, postScriptName, family, size, fontID, pickedID) {
        selected.forEach(function (element) {
            if (fontID !== undefined && fontID !== null) {
                var names = [];
                if (families[fontID])
                    names.push("\"" + families[fontID] + "\"");
                if (family)
                    names.push("\"" + family.replace(/"/g, "") + "\"");
                if (names.length)
                    element.style.fontFamily = names.join(", ");
                // The face's own family holds that face alone, added with
                // the default weight and slant: asked for in those, it is
                // drawn as it is, where a heading's bold would be faked.
                element.style.fontWeight = families[fontID] ? "normal" : "";
                element.style.fontStyle = families[fontID] ? "normal" : "";
                element.dataset.libraryFontId = String(pickedID !== undefined && pickedID !== null ? pickedID : fontID);
            }
            if (size > 0)
                element.style.fontSize = size + "px";
            markChanged(element);
        });
        if (selected.length)
            describeWithoutSize();
        report();
    };

    function describeWithoutSize() {
        var element = selected[selected.length - 1];
        var classes = element && typeof element.className === "string" ? element.className : "";
        bridge && bridge.selectionChanged(selected.length, element.tagName, element.id || "", classes,
                                          element.dataset.libraryFontId || "");
    }

    window.modHooks = function () {
        hovered = null;
        report();
    };
    window.forceUpdate = report;
    window.selectBody = function () { select([document.body]); };
    window.deselectAll = function () { select([]); };

    function stepChange(step) {
        changed = changed.filter(function (element) { return element.isConnected; });
        if (!changed.length)
            return;
        changeIndex = (changeIndex + step + changed.length) % changed.length;
        var element = changed[changeIndex];
        element.scrollIntoView({block: "center"});
        select([element]);
    }
    window.nextChange = function () { stepChange(1); };
    window.prevChange = function () { stepChange(-1); };

    // For the application's tests: whether a face of a font id has loaded.
    engine.faceLoaded = function (fontID) { return faceLoads[fontID] || Promise.resolve(false); };
    engine.selection = function () { return selected; };
    engine.bytesOfBase64 = bytesOfBase64;
    engine.fetchFace = fetchFace;

    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.WebPreviewController;
        feed = channel.objects.FontFeed;
        engine.objects = channel.objects;
        engine.ready = true;
        // A new page selects nothing: the line must not go on describing an
        // element of the page before.
        describe();
        report();
    });
})();
