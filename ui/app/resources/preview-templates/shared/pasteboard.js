// The page side of the sample-template view: the functions the view calls
// on every template page. Elements take part when they carry a
// data-element id; the view decides fonts, sizes and colours.
(function () {
  "use strict";
  var selectable = [];
  var selected = null;
  var showInfo = false;
  var printLabels = [];

  function element(id) { return document.querySelector('[data-element="' + CSS.escape(id) + '"]'); }
  function controller() { return window.PasteboardController; }

  window.setBackgroundColor = function (css) { document.body.style.backgroundColor = css; };
  window.setTextColor = function (css) { document.body.style.color = css; };
  window.showSplashScreen = function () {
    var splash = document.getElementById("splash");
    if (splash) splash.style.display = "block";
  };
  window.hideSplashScreen = function () {
    var splash = document.getElementById("splash");
    if (splash) splash.style.display = "none";
  };
  window.setIsMac = function () { document.documentElement.classList.add("desktop"); };
  window.addPrintPage = function () {
    if (document.getElementById("print-page")) return;
    var page = document.createElement("div");
    page.id = "print-page";
    document.body.appendChild(page);
  };
  window.setSelectButtonTitle = function (title) { document.documentElement.setAttribute("data-select-title", title); };
  window.makeIdentifierSelectable = function (id) {
    var node = element(id);
    if (!node || selectable.indexOf(id) >= 0) return;
    selectable.push(id);
    node.classList.add("selectable");
    node.addEventListener("click", function (event) {
      event.stopPropagation();
      window.selectIdentifier(id);
      if (controller()) controller().elementClicked(id);
    });
  };
  window.selectIdentifier = function (id) {
    if (selected && element(selected)) element(selected).classList.remove("selected");
    selected = id;
    if (element(id)) element(id).classList.add("selected");
  };
  document.addEventListener("click", function () {
    if (!selected) return;
    if (element(selected)) element(selected).classList.remove("selected");
    selected = null;
    if (controller()) controller().elementDeselected();
  });
  window.setPrintLabels = function () { printLabels = Array.prototype.slice.call(arguments); };
  window.rebuildUIElements = function () { document.documentElement.classList.add("ready"); };
  window.applyFontToIdentifier = function (postScriptName, family, id, oneFace) {
    var node = element(id);
    if (!node) return;
    node.style.fontFamily = "'" + family + "', '" + postScriptName + "'";
    // A family of one face is drawn as that face: the weight and slant its
    // FontFace was added with, whatever the element's tag asks.
    node.style.fontWeight = oneFace ? "normal" : "";
    node.style.fontStyle = oneFace ? "normal" : "";
    if (showInfo) describe(id);
  };
  window.setTextSizeForIdentifier = function (size, id) {
    var node = element(id);
    if (node) node.style.fontSize = size + "pt";
    if (node && showInfo) describe(id);
  };
  window.getFontForIdentifier = function (id) {
    var node = element(id);
    if (!node) return "";
    return window.getComputedStyle(node).fontFamily.split(",")[0].replace(/['"]/g, "").trim();
  };
  window.getTextSizeForIdentifier = function (id) {
    var node = element(id);
    if (!node) return 0;
    return Math.round(parseFloat(window.getComputedStyle(node).fontSize) * 0.75);
  };
  // The info line above an element: its name, then the view's description
  // of its face and size, both asked of the view (answers come later).
  function infoLine(id) {
    var node = element(id);
    if (!node) return null;
    var line = node.previousElementSibling;
    if (!line || !line.classList.contains("element-info") || line.getAttribute("data-info-for") !== id) {
      line = document.createElement("div");
      line.className = "element-info";
      line.setAttribute("data-info-for", id);
      node.parentNode.insertBefore(line, node);
    }
    return line;
  }
  function describe(id) {
    var view = controller();
    // Until the channel to the view is up there is nothing to say: the
    // lines are made and filled once it is (pasteboardControllerReady).
    if (!view) return;
    var line = infoLine(id);
    if (!line) return;
    var asked = (line.__asked = (line.__asked || 0) + 1);
    view.elementNameForIdentifier(id, function (name) {
      view.fontDescriptionForIdentifier(id, function (description) {
        // Only the newest question's answer: a face changed in between.
        if (line.__asked !== asked) return;
        line.textContent = (name || id) + ": " + (description || "");
      });
    });
  }
  function describeAll() {
    if (showInfo) selectable.forEach(describe);
  }
  // Called by the injected script once window.PasteboardController is set:
  // a page opened with Info on asked before the view could answer.
  window.pasteboardControllerReady = function () { describeAll(); };
  window.setShowInfo = function (on) {
    showInfo = !!on;
    document.documentElement.classList.toggle("show-info", showInfo);
    describeAll();
  };
  window.windowGainedFocus = function () { document.documentElement.classList.add("focused"); };
  window.windowLostFocus = function () { document.documentElement.classList.remove("focused"); };
  window.getSelectableIdentifiers = function () {
    return Array.prototype.map.call(document.querySelectorAll("[data-element]"), function (node) {
      return node.getAttribute("data-element");
    }).filter(function (id) { return selectable.indexOf(id) >= 0; });
  };
  // Identifier, page font and size of every selectable element, in page
  // order: what the view's print needs, in one answer.
  window.getSelectableElementsForPrint = function () {
    return window.getSelectableIdentifiers().map(function (id) {
      return [id, window.getFontForIdentifier(id), window.getTextSizeForIdentifier(id)];
    });
  };
  window.clearPrintPage = function () {
    var page = document.getElementById("print-page");
    if (page) page.textContent = "";
  };
  function line(parent, text) {
    var p = document.createElement("p");
    p.textContent = text;
    parent.appendChild(p);
    return p;
  }
  window.setPrintHeader = function (title, category, background, text, date, program) {
    var page = document.getElementById("print-page");
    if (!page) return;
    var header = document.createElement("header");
    var h = document.createElement("h1");
    h.textContent = category + " > " + title;
    header.appendChild(h);
    [background, text, date, program].forEach(function (t) { if (t !== undefined) line(header, t); });
    page.appendChild(header);
  };
  window.addPrintSection = function (id, name, font, type, foundry, classification, family, version) {
    var page = document.getElementById("print-page");
    if (!page) return;
    var section = document.createElement("section");
    var h = document.createElement("h2");
    h.textContent = name || id;
    section.appendChild(h);
    var values = [font, type, foundry, classification, family, version];
    for (var i = 0; i < values.length && values[i] !== undefined; ++i)
      line(section, (printLabels[i] ? printLabels[i] + " " : "") + values[i]);
    page.appendChild(section);
  };
})();
