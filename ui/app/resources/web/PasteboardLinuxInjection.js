// Injected into every sample-template page: once the channel to the view is
// up, its object becomes window.PasteboardController, the name the pages
// call. qwebchannel.js runs before this in the same world.
(function () {
  "use strict";
  if (window.PasteboardController || window.__pasteboardChannelStarted || typeof QWebChannel === "undefined")
    return;
  window.__pasteboardChannelStarted = true;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    window.PasteboardController = channel.objects.PasteboardController;
    // What the page asked of the view before it was there (the Info lines).
    if (typeof window.pasteboardControllerReady === "function")
      window.pasteboardControllerReady();
  });
})();
