/*
 * Holds the application's menu, keyboard shortcuts, toolbars and texts as constant tables, and
 * hands them to the framework through one ResourceTables value. The command ids tie the tables
 * together: a menu item, a key, a toolbar button and a help text belong to the same command when
 * they carry the same id. CorvaneResources wraps the menu, accelerators and toolbars in lookups by
 * resource id, while the strings go over as a whole table. The results refer to the tables here
 * rather than to copies made for the call, so the tables need static storage.
 */
#include "app/corvane_resources.h"

#include <array>

#include "app/figure_toolbar_images.h"
#include "app/resource.h"
#include "app/resource_images.h"

namespace {

using Kind = MenuResourceItem::Kind;

// Opens a submenu: the entries after it belong to it until the matching end(). It has no command
// of its own, hence the id 0.
constexpr MenuResourceItem popup(char const* text) { return {Kind::Popup, 0, text, false}; }
// In the text, & marks the mnemonic letter and the part after the tab is the shortcut as shown to
// the user. That part is only text: the key works through a row of main_accelerators, so a changed
// shortcut has to be edited in both places.
constexpr MenuResourceItem item(UINT id, char const* text, bool grayed = false) {
    return {Kind::Item, id, text, grayed};
}
// The text is null here and in end(), so code that walks the table has to look at the kind before
// it touches the text.
constexpr MenuResourceItem separator() { return {Kind::Separator, 0, nullptr, false}; }
// Closes the innermost popup still open.
constexpr MenuResourceItem end() { return {Kind::EndPopup, 0, nullptr, false}; }

// The menu tree written as a flat list, in display order. Each popup() needs its own end(): "Save
// placement" opens inside "&Streamlines", and its end() returns to that menu, where the separator
// and Clear follow. With that end() left out, Clear would land in the save submenu and "&Help"
// inside "&Streamlines". The array's size is deduced from the entries, so a new row needs no count
// changed.
constexpr std::array main_menu{
    popup("&File"),
    item(ID_FILE_OPEN, "&Open...\tCtrl+O"),
    separator(),
    item(ID_FILE_MRU_FILE1, "&Recent File", true),
    separator(),
    item(ID_APP_EXIT, "E&xit \tCtrl+X"),
    end(),
    popup("&Edit"),
    item(ID_EDIT_COPY, "&Copy\tCtrl+C"),
    end(),
    popup("&View"),
    item(ID_VIEW_TOOLBAR, "&Toolbar"),
    item(ID_VIEW_STATUS_BAR, "&Status Bar"),
    separator(),
    item(ID_VIEW_STREAMLINES, "&Streamlines\tS"),
    item(ID_VIEW_TRIANGULATION, "&Triangulation\tT"),
    item(ID_VIEW_PRIORITY_QUEUE, "&Priority queue\tP"),
    item(ID_VIEW_BIGGEST_CAVITY, "&Biggest cavity \tB"),
    item(ID_VIEW_ARROWS, "Arrows\tA"),
    item(ID_VIEW_TAPERING, "Tape&ring effect\tR"),
    separator(),
    item(ID_VIEW_ANTIALIASING, "&Antialiasing  \tCtrl+A"),
    separator(),
    item(ID_VIEW_OPTIONS, "Options...\tCtrl+V"),
    separator(),
    item(ID_VIEW_COLOUR_BY_MAGNITUDE, "Colour by magnitude"),
    item(ID_VIEW_STREAMLINE_ARROWS, "Arrows along streamlines"),
    item(ID_VIEW_COLOUR_BAR, "Colour bar"),
    separator(),
    item(ID_VIEW_ZOOM_IN, "Zoom in\tCtrl++"),
    item(ID_VIEW_ZOOM_OUT, "Zoom out\tCtrl+-"),
    item(ID_VIEW_FIT, "Fit\tCtrl+0"),
    separator(),
    item(ID_VIEW_NEXT_FRAME, "Next frame\tPgDown"),
    item(ID_VIEW_PREVIOUS_FRAME, "Previous frame\tPgUp"),
    end(),
    popup("&Streamlines"),
    item(ID_PLACEMENT, "Placement\tAlt+P"),
    separator(),
    item(ID_FIRST_STREAMLINE, "First streamline\tAlt+F"),
    item(ID_ONE_STREAMLINE, "One streamline\tAlt+O"),
    item(ID_N_STREAMLINES, "N streamlines\tAlt+N"),
    item(ID_RESUME, "Resume\tAlt+R"),
    separator(),
    popup("Save placement"),
    item(ID_SAVE_AS_STL, "Save as stl\tCtrl+S"),
    item(ID_SAVE_AS_EPS_WITH_TAPERING, "Save as eps (with tapering)\tCtrl+E"),
    item(ID_SAVE_AS_EPS_WITHOUT_TAPERING, "Save as eps (without tapering)\tCtrl+Alt+E"),
    item(ID_SAVE_AS_SVG, "Save as svg"),
    item(ID_SAVE_AS_PDF, "Save as pdf"),
    item(ID_SAVE_AS_PNG, "Save as png"),
    item(ID_SAVE_AS_VTK, "Save as vtk"),
    separator(),
    item(ID_SAVE_VISIBLE_REGION, "Zoomed region only"),
    item(ID_SAVE_AXES, "Axes"),
    end(),
    separator(),
    item(ID_CLEAR, "Clear\tCtrl+Atl+C"),
    separator(),
    item(ID_OPTIONS, "Options...\tCtrl+P"),
    separator(),
    item(ID_EVEN_PLACEMENT, "Even placement"),
    end(),
    popup("&Help"),
    item(ID_APP_ABOUT, "&About corvane..."),
    end(),
};

// Short names for the accelerator rows below. They have the flag set's type, so a combination such
// as ctrl | alt has the same type as ctrl alone. The modifiers are part of the key: P alone shows
// the priority queue, Ctrl+P opens the placement options and Alt+P runs the placement. A command
// may have several rows, as One streamline has with Alt+O and Space.
constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers none = Qt::NoModifier;

// No entry for Ctrl+S, Ctrl+E or Ctrl+Alt+E although the save items show
// them: the saves are reached through the menu only. F6 and Shift+F6 switch
// panes, and the window has only one.
std::array const main_accelerators{
    AcceleratorResource{QKeyCombination(ctrl, Qt::Key_X), ID_APP_EXIT},
    AcceleratorResource{QKeyCombination(ctrl, Qt::Key_C), ID_EDIT_COPY},
    AcceleratorResource{QKeyCombination(ctrl, Qt::Key_Insert), ID_EDIT_COPY},
    AcceleratorResource{QKeyCombination(ctrl, Qt::Key_O), ID_FILE_OPEN},
    AcceleratorResource{QKeyCombination(none, Qt::Key_F6), ID_NEXT_PANE},
    AcceleratorResource{QKeyCombination(shift, Qt::Key_F6), ID_PREV_PANE},
    AcceleratorResource{QKeyCombination(ctrl | alt, Qt::Key_C), ID_CLEAR},
    AcceleratorResource{QKeyCombination(alt, Qt::Key_F), ID_FIRST_STREAMLINE},
    AcceleratorResource{QKeyCombination(alt, Qt::Key_N), ID_N_STREAMLINES},
    AcceleratorResource{QKeyCombination(alt, Qt::Key_O), ID_ONE_STREAMLINE},
    AcceleratorResource{QKeyCombination(none, Qt::Key_Space), ID_ONE_STREAMLINE},
    AcceleratorResource{QKeyCombination(ctrl, Qt::Key_P), ID_OPTIONS},
    AcceleratorResource{QKeyCombination(alt, Qt::Key_P), ID_PLACEMENT},
    AcceleratorResource{QKeyCombination(alt, Qt::Key_R), ID_RESUME},
    AcceleratorResource{QKeyCombination(ctrl, Qt::Key_A), ID_VIEW_ANTIALIASING},
    AcceleratorResource{QKeyCombination(none, Qt::Key_A), ID_VIEW_ARROWS},
    AcceleratorResource{QKeyCombination(none, Qt::Key_B), ID_VIEW_BIGGEST_CAVITY},
    AcceleratorResource{QKeyCombination(ctrl, Qt::Key_V), ID_VIEW_OPTIONS},
    AcceleratorResource{QKeyCombination(none, Qt::Key_P), ID_VIEW_PRIORITY_QUEUE},
    AcceleratorResource{QKeyCombination(none, Qt::Key_S), ID_VIEW_STREAMLINES},
    AcceleratorResource{QKeyCombination(none, Qt::Key_T), ID_VIEW_TRIANGULATION},
    AcceleratorResource{QKeyCombination(none, Qt::Key_R), ID_VIEW_TAPERING},
    // Zoom: Ctrl with +, - and 0, as elsewhere on the desktop. "+" is typed
    // with Shift on many keyboards and "=" shares its key, so all three
    // forms zoom in.
    AcceleratorResource{QKeyCombination(ctrl, Qt::Key_Plus), ID_VIEW_ZOOM_IN},
    AcceleratorResource{QKeyCombination(ctrl | shift, Qt::Key_Plus), ID_VIEW_ZOOM_IN},
    AcceleratorResource{QKeyCombination(ctrl, Qt::Key_Equal), ID_VIEW_ZOOM_IN},
    AcceleratorResource{QKeyCombination(ctrl, Qt::Key_Minus), ID_VIEW_ZOOM_OUT},
    AcceleratorResource{QKeyCombination(ctrl, Qt::Key_0), ID_VIEW_FIT},
    // The frames of a series, a page each, as readers turn pages.
    AcceleratorResource{QKeyCombination(none, Qt::Key_PageDown), ID_VIEW_NEXT_FRAME},
    AcceleratorResource{QKeyCombination(none, Qt::Key_PageUp), ID_VIEW_PREVIOUS_FRAME},
};

// The order matters, because ToolbarImage finds pictures by number and has none for a separator.
// Its images follow the order of the buttons with the separators skipped: Copy, at position 2
// here, goes with image 1, and About, at position 10, with image 7. A button inserted in the
// middle shifts the number of each one after it, so the images have to be changed along with this
// list.
constexpr UINT main_toolbar_buttons[] = {
    ID_FILE_OPEN,        ID_SEPARATOR,          ID_EDIT_COPY,           ID_SEPARATOR,
    ID_VIEW_STREAMLINES, ID_VIEW_TRIANGULATION, ID_VIEW_PRIORITY_QUEUE, ID_VIEW_BIGGEST_CAVITY,
    ID_VIEW_ARROWS,      ID_SEPARATOR,          ID_APP_ABOUT,
};

// Same order as the drawing functions behind FigureToolbarImage: 0 is the colours, 1 the arrows. A
// third button needs a third drawing function, since index 2 gives a null pixmap.
constexpr UINT figure_toolbar_buttons[] = {ID_VIEW_COLOUR_BY_MAGNITUDE, ID_VIEW_STREAMLINE_ARROWS};

// Texts by id. For a command, the part before the line break is the long description for the
// status bar and the part after it the short tool tip, following the MFC convention. The
// IDR_MAINFRAME entry is different: its seven parts are the document template string, in which the
// position gives the meaning, so an empty part must keep its line break. The recent file ids run
// from ID_FILE_MRU_FILE1 + 0 to + 15, sixteen rows with the same text, although the menu has a
// single placeholder item for them.
constexpr StringResource string_table[] = {
    {IDR_MAINFRAME,
     "QUORIX - Streamline placement\n\nvector field\nvector field Files (*.vec)\n.vec\nvector_field.Document\n"
     "vector_field.Document"},
    {AFX_IDS_APP_TITLE, "corvane"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_PLACEMENT, "Generate the whole placement\nGenerate placement"},
    {ID_FIRST_STREAMLINE, "Place the first streamline\nPlace the first line"},
    {ID_ONE_STREAMLINE, "Place the next streamline\nPlace the next line"},
    {ID_N_STREAMLINES, "Place the next 10 streamlines\nPlace the nexte 10 lines"},
    {ID_RESUME, "Saturate the domain\nSaturate the domain"},
    {ID_VIEW_STREAMLINES, "View the streamlines\nView streamlines"},
    {ID_VIEW_TRIANGULATION, "View the triangulation\nView triangulation"},
    {ID_VIEW_PRIORITY_QUEUE, "View the priority queue elements\nView priority queue elemenets"},
    {ID_VIEW_BIGGEST_CAVITY, "View the biggest empty cavity\nView biggest vavity"},
    {ID_SAVE_AS_EPS_WITH_TAPERING, "Save the placement as eps file\nSave as eps file"},
    {ID_SAVE_AS_STL, "Save the placement as ASCII file\nSave as ASCII file"},
    {ID_CLEAR, "Clear the placement\nClear"},
    {ID_VIEW_ARROWS, "Display arrows\nDisplay arrows"},
    {ID_VIEW_TAPERING, "Apply the tapering effect to the streamlines\nApply tapering"},
    {ID_FILE_OPEN, "Open a vector field\nOpen"},
    {ID_FILE_CLOSE, "Close the active document\nClose"},
    {ID_FILE_MRU_FILE1 + 0, "Open this document"},
    {ID_FILE_MRU_FILE1 + 1, "Open this document"},
    {ID_FILE_MRU_FILE1 + 2, "Open this document"},
    {ID_FILE_MRU_FILE1 + 3, "Open this document"},
    {ID_FILE_MRU_FILE1 + 4, "Open this document"},
    {ID_FILE_MRU_FILE1 + 5, "Open this document"},
    {ID_FILE_MRU_FILE1 + 6, "Open this document"},
    {ID_FILE_MRU_FILE1 + 7, "Open this document"},
    {ID_FILE_MRU_FILE1 + 8, "Open this document"},
    {ID_FILE_MRU_FILE1 + 9, "Open this document"},
    {ID_FILE_MRU_FILE1 + 10, "Open this document"},
    {ID_FILE_MRU_FILE1 + 11, "Open this document"},
    {ID_FILE_MRU_FILE1 + 12, "Open this document"},
    {ID_FILE_MRU_FILE1 + 13, "Open this document"},
    {ID_FILE_MRU_FILE1 + 14, "Open this document"},
    {ID_FILE_MRU_FILE1 + 15, "Open this document"},
    {ID_EDIT_COPY, "Copy client to the Clipboard as raster image\nCopy"},
    {ID_WINDOW_SPLIT, "Split the active window into panes\nSplit"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
    {ID_INDICATOR_EXT, "EXT"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "OVR"},
    {ID_INDICATOR_REC, "REC"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    {ID_SAVE_AS_SVG, "Save the placement as an SVG picture\nSave as SVG"},
    {ID_SAVE_AS_PDF, "Save the placement as a PDF picture\nSave as PDF"},
    {ID_SAVE_AS_PNG, "Save the placement as a PNG picture\nSave as PNG"},
    {ID_SAVE_AS_VTK, "Save the placement as VTK polygonal data\nSave as VTK"},
    {ID_EVEN_PLACEMENT, "Place evenly spaced streamlines without holes (from the next placement on)\nEven placement"},
    {ID_VIEW_COLOUR_BY_MAGNITUDE, "Colour the streamlines by the field's magnitude\nColour by magnitude"},
    {ID_VIEW_STREAMLINE_ARROWS,
     "Show the flow's direction with arrows along the streamlines\nArrows along streamlines"},
    {ID_VIEW_ZOOM_IN, "Zoom in on the picture\nZoom in"},
    {ID_VIEW_ZOOM_OUT, "Zoom out of the picture\nZoom out"},
    {ID_VIEW_FIT, "Show the whole domain\nFit"},
    {ID_VIEW_COLOUR_BAR, "Show the colour scale beside the picture while colouring by magnitude\nColour bar"},
    {ID_SAVE_VISIBLE_REGION,
     "Save svg, pdf and png pictures of the zoomed region rather than the whole domain\nZoomed region"},
    {ID_SAVE_AXES, "Draw axes with ticks in the field's units round the saved pictures\nAxes"},
    {ID_VIEW_NEXT_FRAME, "Show the next frame of the time series, placed from the lines shown\nNext frame"},
    {ID_VIEW_PREVIOUS_FRAME, "Show the previous frame of the time series, placed from the lines shown\nPrevious frame"},
};

}  // namespace

// Can be called more than once: each call returns a new ResourceTables that leads to the same
// underlying tables.
ResourceTables CorvaneResources() {
    // Static because the toolbar lookup below returns its address, which has to stay valid after
    // this function returns. It also lets the lambda name it without a capture.
    static ToolbarResource const toolbar{QSize(16, 15), main_toolbar_buttons, &ToolbarImage};
    static ToolbarResource const figureToolbar{QSize(16, 15), figure_toolbar_buttons, &FigureToolbarImage};
    ResourceTables tables;
    // The return type is spelled out because the two returns differ: one is an array that converts
    // to a span, the other an empty brace pair from which no type could be deduced. An id other
    // than IDR_MAINFRAME gets an empty span.
    tables.menu = [](UINT id) -> std::span<MenuResourceItem const> {
        if (id == IDR_MAINFRAME) return main_menu;
        return {};
    };
    // The menu's id again, 128: the kinds of resource are looked up separately, so they can share
    // a number.
    tables.accelerators = [](UINT id) -> std::span<AcceleratorResource const> {
        if (id == IDR_MAINFRAME) return main_accelerators;
        return {};
    };
    // Here an unknown id gives a null pointer instead of an empty span, which the caller has to
    // test for.
    tables.toolbar = [](UINT id) -> ToolbarResource const* {
        if (id == IDR_MAINFRAME) return &toolbar;
        return id == IDR_FIGURE_TOOLBAR ? &figureToolbar : nullptr;
    };
    // No lookup function here: finding a text by its id is left to the user of the table.
    tables.strings = string_table;
    // IconImage takes the resource id itself, 128 or 129, unlike the toolbar image functions,
    // which take a position.
    tables.icon = &IconImage;
    return tables;
}
