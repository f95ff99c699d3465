#pragma once

#include "frame/afx_ids.h"

// Resources of the application: menus, accelerators, toolbar, icons,
// dialogs, their controls, and the application's own commands. The
// framework's standard ids are in frame/afx_ids.h.

inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDR_MAINFRAME = 128;    // menu, accelerators, toolbar, icon, template string
inline constexpr UINT IDR_corvaneTYPE = 129;  // document icon
inline constexpr UINT IDD_OPTION_DIALOG = 129;
inline constexpr UINT IDD_VIEW_OPTION_DIALOG = 130;

// Controls of the placement Options dialog (129).
inline constexpr UINT IDC_SEPARATING_DISTANCE = 1000;
inline constexpr UINT IDC_SATURATION_RATIO = 1001;
inline constexpr UINT IDC_SAMPLING_STEP = 1002;
inline constexpr UINT IDC_INTEGRATION_STEP = 1003;
inline constexpr UINT IDC_VECTOR_FRAME_SIZE = 1004;

// Controls of the view Options dialog (130).
inline constexpr UINT IDC_LINE_WIDTH = 1000;
inline constexpr UINT IDC_POINT_SIZE = 1001;
inline constexpr UINT IDC_TAPERING_RATIO = 1002;
inline constexpr UINT IDC_MAX_LINE_WIDTH = 1003;
inline constexpr UINT IDC_MIN_LINE_WIDTH = 1004;

// Commands of the document.
inline constexpr UINT ID_PLACEMENT = 32771;
inline constexpr UINT ID_FIRST_STREAMLINE = 32772;
inline constexpr UINT ID_ONE_STREAMLINE = 32773;
inline constexpr UINT ID_N_STREAMLINES = 32774;
inline constexpr UINT ID_RESUME = 32775;
inline constexpr UINT ID_SAVE_AS_EPS_WITH_TAPERING = 32788;
inline constexpr UINT ID_SAVE_AS_STL = 32789;
inline constexpr UINT ID_OPTIONS = 32790;
inline constexpr UINT ID_CLEAR = 32791;
inline constexpr UINT ID_SAVE_AS_EPS_WITHOUT_TAPERING = 32807;

// Commands of the view.
inline constexpr UINT ID_VIEW_STREAMLINES = 32782;
inline constexpr UINT ID_VIEW_TRIANGULATION = 32783;
inline constexpr UINT ID_VIEW_PRIORITY_QUEUE = 32784;
inline constexpr UINT ID_VIEW_BIGGEST_CAVITY = 32785;
inline constexpr UINT ID_VIEW_ANTIALIASING = 32786;
inline constexpr UINT ID_VIEW_OPTIONS = 32792;
inline constexpr UINT ID_VIEW_ARROWS = 32795;
inline constexpr UINT ID_VIEW_TAPERING = 32804;

// Beyond the classic program: commands of the document ...
inline constexpr UINT ID_SAVE_AS_SVG = 32810;
inline constexpr UINT ID_SAVE_AS_PDF = 32811;
inline constexpr UINT ID_SAVE_AS_PNG = 32812;
inline constexpr UINT ID_SAVE_AS_VTK = 32813;
inline constexpr UINT ID_EVEN_PLACEMENT = 32814;
inline constexpr UINT ID_SAVE_VISIBLE_REGION = 32815;
inline constexpr UINT ID_SAVE_AXES = 32816;

// ... and of the view.
inline constexpr UINT ID_VIEW_COLOUR_BY_MAGNITUDE = 32820;
inline constexpr UINT ID_VIEW_STREAMLINE_ARROWS = 32821;
inline constexpr UINT ID_VIEW_ZOOM_IN = 32822;
inline constexpr UINT ID_VIEW_ZOOM_OUT = 32823;
inline constexpr UINT ID_VIEW_FIT = 32824;
inline constexpr UINT ID_VIEW_COLOUR_BAR = 32825;
inline constexpr UINT ID_VIEW_NEXT_FRAME = 32826;
inline constexpr UINT ID_VIEW_PREVIOUS_FRAME = 32827;

// The second toolbar: the figure layers, after the buttons of the first.
inline constexpr UINT IDR_FIGURE_TOOLBAR = 131;
inline constexpr UINT AFX_IDW_FIGURE_TOOLBAR = 59400;

// What a document update tells the view: a new field is open.
inline constexpr long HINT_FIELD_OPENED = 1;
// ... or another frame of the series replaced the field, at the same place.
inline constexpr long HINT_FRAME_SHOWN = 2;
