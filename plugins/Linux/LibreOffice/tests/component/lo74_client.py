#!/usr/bin/python3
"""A UNO client for the adapter's tests: connects to a headless soffice over
a pipe and runs a script, one command a line, printing one answer a line.

  link <doc> <image path>                     links a graphic into a document
  open <path>                                 loads hidden; answers "doc <n>"
  find <path>                                 a document open already (or made from that template); "doc <n>"
  save <doc> | saveas <doc> <path> | pdf <doc> <path> [notes]   (notes: a presentation's notes pages too)
  savecopy <doc> <path>                       stores a copy in the format the document was loaded from
  convert <doc> <path> <filter>               stores a copy in that filter's format ("_" for a blank)
  modified <doc> | setmodified <doc> 0|1 | property <doc> <name>
  undo <doc>                                  the steps its undo manager holds: "undo <n>"
  close <doc> | sleep <seconds> | terminate
  state <doc> <command word>                  the command's state: "state <word> enabled=<0|1>"
  dispatch <doc> <command word>               runs the command on the document's frame
  waitstate <doc> <word> <0|1> <seconds>      polls for that state; "... after <seconds>"
  timeopen <path> <n>                         fastest of n loads and closes
  timelaidout <path>                          one load laid out to its last page, and its close;
                                              "seconds <s> pages <n>"
  newdeck <path> <family> <family> [<extra>,...]
                                              Impress makes a deck of one slide (title and outline
                                              placeholders in the first family, set by their
                                              presentation styles) with a text on its master in the
                                              second, and saves it there ("_" for a blank); extras in
                                              the second family, on a slide of the first layout: table (two rows of two cells of
                                              wrapped text), notes (a growing notes box), roundrect
                                              (a round rectangle growing with its wrapped text);
                                              "made", or "made, soffice ended at the close"
  setstyles <doc> <property> <value>          sets the integer property of the drawing's defaults and
                                              of every style that has it; "styles <n>"
  shapes <doc> <property>                     that property of every text shape, masters first;
                                              "shapes <value> ..."
  frames <doc>                                a Writer document's graphic frames by name, a line each:
                                              "frame <name> <setting>=<value> ..." (the link aside)
  undo <doc>                                  "undo <0|1> <title of the last step or ->"
  timepairs <path> <pipe> <path> <n>          n loads and closes here and in the soffice on the
                                              other pipe, alternated, the first of a pair
                                              taking turns; "pairs <here>,<there> ..."
"""
import sys
import time

import uno
import unohelper
from com.sun.star.beans import PropertyValue
from com.sun.star.frame import XStatusListener

def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    # A first start with a new profile is slow on a loaded machine.
    deadline = time.time() + 90
    while True:
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            if time.time() > deadline:
                raise
            time.sleep(0.1)


class StateListener(unohelper.Base, XStatusListener):
    def __init__(self):
        self.events = []

    def statusChanged(self, event):
        self.events.append(event)

    def disposing(self, source):
        pass


def command_state(context, doc, word):
    """The state the adapter's protocol handler gives a command of the document's frame."""
    transformer = context.ServiceManager.createInstanceWithContext("com.sun.star.util.URLTransformer", context)
    target = uno.createUnoStruct("com.sun.star.util.URL")
    target.Complete = "vnd.corvanta.autoactivation:" + word
    _, target = transformer.parseStrict(target)
    dispatch = doc.CurrentController.Frame.queryDispatch(target, "", 0)
    if dispatch is None:
        return "state %s none" % word
    listener = StateListener()
    dispatch.addStatusListener(listener, target)
    dispatch.removeStatusListener(listener, target)
    if not listener.events:
        return "state %s silent" % word
    event = listener.events[-1]
    value = event.State if isinstance(event.State, str) else ""
    return "state %s enabled=%d%s" % (word, int(event.IsEnabled), (" title=" + value) if value else "")


# The PDF export of each kind of document.
PDF_FILTERS = (("com.sun.star.text.TextDocument", "writer_pdf_Export"),
               ("com.sun.star.sheet.SpreadsheetDocument", "calc_pdf_Export"),
               ("com.sun.star.presentation.PresentationDocument", "impress_pdf_Export"))


def url(path):
    return uno.systemPathToFileUrl(path)


def link(doc, image):
    graphic = doc.createInstance("com.sun.star.text.TextGraphicObject") if hasattr(doc, "Text") else \
        doc.createInstance("com.sun.star.drawing.GraphicObjectShape")
    graphic.GraphicURL = url(image)
    if hasattr(doc, "Text"):
        doc.Text.insertTextContent(doc.Text.getEnd(), graphic, False)
    else:
        doc.DrawPages.getByIndex(0).add(graphic)


def time_open(desktop, document):
    """Seconds of one hidden load and close."""
    start = time.monotonic()
    desktop.loadComponentFromURL(document, "_blank", 0, (prop("Hidden", True),)).close(True)
    return time.monotonic() - start


def time_laid_out(desktop, document):
    """Seconds of one hidden load until every page is laid out (the view
    cursor on the last page needs the whole layout), and the page count."""
    start = time.monotonic()
    doc = desktop.loadComponentFromURL(document, "_blank", 0, (prop("Hidden", True),))
    cursor = doc.CurrentController.ViewCursor
    cursor.jumpToLastPage()
    pages = cursor.getPage()
    took = time.monotonic() - start
    doc.close(True)
    return took, pages


# The extras' text, some lines long in their boxes.
EXTRA_TEXT = "Sphinx of black quartz, judge my vow, and fetch the five boxing wizards"


def size(width, height):
    value = uno.createUnoStruct("com.sun.star.awt.Size")
    value.Width, value.Height = width, height
    return value


def point(x, y):
    value = uno.createUnoStruct("com.sun.star.awt.Point")
    value.X, value.Y = x, y
    return value


def add_extras(doc, page, family, extras):
    """Adds the extras to the slide, as Impress's own commands make them."""
    if "table" in extras:
        table = doc.createInstance("com.sun.star.drawing.TableShape")
        page.add(table)
        table.Position = point(1000, 9000)
        model = table.Model
        model.Columns.insertByIndex(model.Columns.Count, 2 - model.Columns.Count)
        model.Rows.insertByIndex(model.Rows.Count, 2 - model.Rows.Count)
        for column in range(2):
            model.Columns.getByIndex(column).Width = 6000
        for row in range(2):
            for column in range(2):
                cell = model.getCellByPosition(column, row)
                cell.String = "%s %d" % (EXTRA_TEXT, 2 * row + column)
                cell.CharFontName = family
        # The rows take the heights of their text, as they do while one types
        # into them, once the table is fitted to its text.
        table.Size = size(12000, 1001)
        table.Size = size(12000, 1000)
    if "notes" in extras:
        notes = page.NotesPage
        for i in range(notes.Count):
            shape = notes.getByIndex(i)
            if shape.ShapeType == "com.sun.star.presentation.NotesShape":
                shape.String = " ".join([EXTRA_TEXT] * 3)
                shape.CharFontName = family
                shape.TextAutoGrowHeight = True
                shape.Size = size(shape.Size.Width, 1000)

    if "roundrect" in extras:
        shape = doc.createInstance("com.sun.star.drawing.CustomShape")
        page.add(shape)
        shape.Position = point(16000, 9000)
        shape.Size = size(8000, 1000)
        shape.CustomShapeGeometry = (prop("Type", "round-rectangle"),)
        shape.String = EXTRA_TEXT
        shape.CharFontName = family
        shape.TextAutoGrowHeight = True
        shape.TextWordWrap = True


def new_deck(desktop, path, title_family, master_family, extras=()):
    doc = desktop.loadComponentFromURL("private:factory/simpress", "_blank", 0, (prop("Hidden", True),))
    page = doc.DrawPages.getByIndex(0)
    master = page.MasterPage
    # soffice 7.4 aborts at the close of a deck holding a table on a slide
    # of a title and an outline: a deck of extras keeps its first layout.
    if not extras:
        page.Layout = 1  # a title and an outline, as a new slide's second layout
    styles = doc.StyleFamilies.getByName(master.Name)
    for style in ("title", "outline1"):
        styles.getByName(style).CharFontName = title_family
    for i in range(page.Count):
        shape = page.getByIndex(i)
        if shape.ShapeType == "com.sun.star.presentation.TitleTextShape":
            shape.String = "Deck title 1"
        elif shape.ShapeType == "com.sun.star.presentation.OutlinerShape":
            shape.String = "Outline text 2"
    text = doc.createInstance("com.sun.star.drawing.TextShape")
    master.add(text)
    position = uno.createUnoStruct("com.sun.star.awt.Point")
    position.X, position.Y = 1000, 500
    text.Position = position
    text.TextAutoGrowWidth = True
    text.TextAutoGrowHeight = True
    text.String = "Master text 0"
    text.CharFontName = master_family
    add_extras(doc, page, master_family, extras)
    doc.storeAsURL(url(path), (prop("FilterName", "impress8"),))
    try:
        doc.close(True)
    except Exception:
        # soffice 7.4 may abort at the close of a deck it gave a table, once
        # an event the table posted ran; the deck is stored by then.
        return "made, soffice ended at the close"
    return "made"


def set_styles(doc, name, value):
    """Sets the property on the drawing's defaults and every style having it."""
    count = 0
    targets = [doc.createInstance("com.sun.star.drawing.Defaults")]
    for family in doc.StyleFamilies.ElementNames:
        styles = doc.StyleFamilies.getByName(family)
        targets += [styles.getByName(style) for style in styles.ElementNames]
    for target in targets:
        info = target.getPropertySetInfo() if hasattr(target, "getPropertySetInfo") else None
        if info is not None and info.hasPropertyByName(name):
            target.setPropertyValue(name, value)
            count += 1
    return count


def shape_values(doc, name):
    """The property of every text shape, masters then pages, groups within."""
    values = []

    def walk(shapes):
        for i in range(shapes.Count):
            shape = shapes.getByIndex(i)
            if shape.supportsService("com.sun.star.drawing.GroupShape"):
                walk(shape)
            elif shape.supportsService("com.sun.star.drawing.Text"):
                values.append(str(shape.getPropertyValue(name)))

    for pages in (doc.MasterPages, doc.DrawPages):
        for i in range(pages.Count):
            walk(pages.getByIndex(i))
    return values


def frame_settings(doc):
    """One line a graphic frame, its settings but not its graphic (asking for
    the graphic would load the linked file)."""
    lines = []
    graphics = doc.GraphicObjects
    for name in sorted(graphics.ElementNames):
        frame = graphics.getByName(name)
        borders = ",".join(str(getattr(frame, side + "Border").LineWidth) for side in ("Left", "Right", "Top", "Bottom"))
        crop = frame.GraphicCrop
        lines.append("frame %s anchor=%s style=%s size=%dx%d borders=%s crop=%d,%d,%d,%d mirror=%d,%d,%d wrap=%s "
                     "z=%d" % (name, frame.AnchorType.value, frame.FrameStyleName, frame.Size.Width, frame.Size.Height,
                               borders, crop.Left, crop.Right, crop.Top, crop.Bottom,
                               frame.HoriMirroredOnEvenPages, frame.HoriMirroredOnOddPages, frame.VertMirrored,
                               frame.TextWrap.value, frame.ZOrder))
    return lines


def main():
    pipe, script = sys.argv[1], sys.argv[2]
    context = connect(pipe)
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    docs = []
    for line in open(script, encoding="utf-8"):
        words = line.split()
        if not words:
            continue
        command, args = words[0], words[1:]
        try:
            if command == "open":
                docs.append(desktop.loadComponentFromURL(url(args[0]), "_blank", 0, (prop("Hidden", True),)))
                answer = "doc %d" % (len(docs) - 1)
            elif command == "find":
                # A document an earlier client opened, by its file (an
                # untitled one made from a template by the template's).
                wanted = url(args[0])
                found = [c for c in desktop.Components if hasattr(c, "URL") and (
                    c.URL == wanted or not c.URL and any(a.Name == "URL" and a.Value == wanted for a in c.getArgs()))]
                docs.append(found[0] if found else None)
                answer = "doc %d" % (len(docs) - 1) if found else "error find: not open"
            elif command == "timeopen":
                # Seconds of one load and close, the fastest of n.
                answer = "seconds %.4f" % min(time_open(desktop, url(args[0])) for _ in range(int(args[1])))
            elif command == "timelaidout":
                answer = "seconds %.4f pages %d" % time_laid_out(desktop, url(args[0]))
            elif command == "timepairs":
                # Both soffices run at once, so a change in the machine's
                # load falls on both figures of a pair alike.
                there = connect(args[1])
                other = there.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", there)
                sides = ((desktop, url(args[0])), (other, url(args[2])))
                pairs = []
                for i in range(int(args[3])):
                    took = [0.0, 0.0]
                    for side in ((0, 1) if i % 2 == 0 else (1, 0)):
                        took[side] = time_open(*sides[side])
                    pairs.append("%.4f,%.4f" % tuple(took))
                answer = "pairs " + " ".join(pairs)
            elif command == "newdeck":
                answer = new_deck(desktop, args[0], args[1].replace("_", " "), args[2].replace("_", " "),
                                  args[3].split(",") if len(args) > 3 else ())
            elif command == "setstyles":
                answer = "styles %d" % set_styles(docs[int(args[0])], args[1], int(args[2]))
            elif command == "frames":
                answer = "\n".join(frame_settings(docs[int(args[0])])) or "frames none"
            elif command == "undo":
                undo = docs[int(args[0])].UndoManager
                possible = undo.isUndoPossible()
                answer = "undo %d %s" % (int(possible), undo.getCurrentUndoActionTitle() if possible else "-")
            elif command == "shapes":
                answer = "shapes " + " ".join(shape_values(docs[int(args[0])], args[1]))
            elif command == "state":
                answer = command_state(context, docs[int(args[0])], args[1])
            elif command == "dispatch":
                doc = docs[int(args[0])]
                transformer = context.ServiceManager.createInstanceWithContext("com.sun.star.util.URLTransformer",
                                                                               context)
                target = uno.createUnoStruct("com.sun.star.util.URL")
                target.Complete = "vnd.corvanta.autoactivation:" + args[1]
                _, target = transformer.parseStrict(target)
                dispatch = doc.CurrentController.Frame.queryDispatch(target, "", 0)
                if dispatch is None:
                    answer = "error dispatch: none"
                else:
                    dispatch.dispatch(target, ())
                    answer = "dispatched"
            elif command == "waitstate":
                # Polls until the command's state reads "enabled=<want>" or the seconds pass.
                start = time.monotonic()
                while True:
                    answer = command_state(context, docs[int(args[0])], args[1])
                    if answer.endswith("enabled=" + args[2]) or time.monotonic() - start > float(args[3]):
                        break
                    time.sleep(0.1)
                answer += " after %.1f" % (time.monotonic() - start)
            elif command == "link":
                link(docs[int(args[0])], args[1])
                answer = "linked"
            elif command == "save":
                docs[int(args[0])].store()
                answer = "saved"
            elif command == "saveas":
                docs[int(args[0])].storeAsURL(url(args[1]), ())
                answer = "saved"
            elif command == "savecopy":
                doc = docs[int(args[0])]
                loaded = next((p.Value for p in doc.getArgs() if p.Name == "FilterName"), "")
                doc.storeToURL(url(args[1]), (prop("FilterName", loaded),))
                answer = "saved"
            elif command == "pdf":
                doc = docs[int(args[0])]
                filt = next((f for service, f in PDF_FILTERS if doc.supportsService(service)), "draw_pdf_Export")
                options = (prop("FilterName", filt),)
                if args[2:] == ["notes"]:
                    options += (prop("FilterData", uno.Any("[]com.sun.star.beans.PropertyValue",
                                                           (prop("ExportNotesPages", True),))),)
                doc.storeToURL(url(args[1]), options)
                answer = "exported"
            elif command == "convert":
                docs[int(args[0])].storeToURL(url(args[1]), (prop("FilterName", args[2].replace("_", " ")),))
                answer = "converted"
            elif command == "modified":
                answer = "modified %d" % int(docs[int(args[0])].isModified())
            elif command == "undo":
                answer = "undo %d" % len(docs[int(args[0])].UndoManager.getAllUndoActionTitles())
            elif command == "setmodified":
                docs[int(args[0])].setModified(args[1] == "1")
                answer = "set"
            elif command == "property":
                props = docs[int(args[0])].DocumentProperties.UserDefinedProperties
                info = props.getPropertySetInfo()
                answer = "property " + (props.getPropertyValue(args[1]).replace("\n", " ")
                                        if info.hasPropertyByName(args[1]) else "<none>")
            elif command == "close":
                docs[int(args[0])].close(True)
                answer = "closed"
            elif command == "sleep":
                time.sleep(float(args[0]))
                answer = "slept"
            elif command == "terminate":
                try:
                    desktop.terminate()
                except Exception:
                    pass
                answer = "terminated"
            else:
                answer = "unknown " + command
        except Exception as e:  # every failure is an answer the test reads
            answer = "error %s: %s" % (command, str(e).replace("\n", " "))
        print(answer, flush=True)


def close_bridges():
    """Ends the connections to soffice before the interpreter's exit: a bridge
    left open has its writer thread still running while the exit tears the
    UNO runtime down under it, and that thread crashed there."""
    local = uno.getComponentContext()
    factory = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.BridgeFactory", local)
    for bridge in factory.getExistingBridges():
        try:
            bridge.dispose()
        except Exception:
            pass


if __name__ == "__main__":
    try:
        main()
    finally:
        close_bridges()
