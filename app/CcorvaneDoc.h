#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/arrow.h"
#include "export/placement_file.h"
#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "formats/read_field.h"
#include "frame/document.h"
#include "placement/streamline_placement.h"
#include "run/outputs.h"
#include "run/placement_parameters.h"
#include "series/coherence.h"
#include "series/frame_source.h"

// The application's one document: the vector field of the last opened file
// (.vec or any format of formats/read_field.h), its integrator, the current
// placement, the placement parameters and the arrows grid that shows the
// field, with the commands on them. It draws nothing: the view reads it to
// draw (display/).
//
// The placement keeps neither the field nor the integrator: the document
// passes both to every call that grows streamlines, and clears the placement
// whenever it replaces them, since a placement belongs to the field it was
// started in.
//
// A file holding a time series (docs/desktop.md says which) opens at its
// first frame; the document keeps the series to read the others from, one
// at a time, and places each from the lines of the frame shown before.
//
// The commands live in four files: CcorvaneDoc.cpp (the command map,
// opening a field, the options, Clear), CcorvaneDocPlacementCommands.cpp
// (the placement, step by step or at once, in either mode),
// CcorvaneDocSaves.cpp (every save) and CcorvaneDocFrames.cpp (a series'
// frames).
namespace corvane::render {
enum class FigureFormat;
struct FigureStyle;
}  // namespace corvane::render

class CcorvaneDoc : public CDocument {
public:
    using RangePosition = std::vector<corvane::StreamlineRange>::const_iterator;

    CcorvaneDoc();
    ~CcorvaneDoc() override;

    bool OnNewDocument() override;
    // Reads the field first; a file that cannot be opened or read is
    // reported and leaves field, integrator, placement and flags as they were.
    bool OnOpenDocument(QString const& path) override;

    void ComputeArrows();
    void ClearPlacement();
    // printf-style text in pane 0 of the status bar, shown at once.
    void ShowStatus(char const* format, ...) __attribute__((format(printf, 2, 3)));

    // The streamlines placed so far; empty without a placement.
    bool HasStreamlines() const { return m_streamlinesBegin != m_streamlinesEnd; }
    std::span<corvane::StreamlineRange const> Streamlines() const {
        if (!HasStreamlines()) return {};
        return {m_streamlinesBegin, m_streamlinesEnd};
    }

    // Save as svg, pdf or png: asks for the file, then writes the placement
    // through the figure model in `style`: the whole domain, or only
    // `region` (domain units) as the view shows it at `zoom`, its lines cut
    // at the region's edge and its arrowheads as many times smaller.
    struct FigureRegion {
        corvane::DomainRectangle rectangle;
        double zoom = 1.0;
    };
    void SaveFigure(QString const& pattern, corvane::render::FigureFormat format,
                    corvane::render::FigureStyle const& style, std::optional<FigureRegion> const& region = {});

    // Commands.
    void OnPlacement();
    void OnFirstStreamline();
    void OnOneStreamline();
    void OnNStreamlines();
    void OnResume();
    void OnSaveAsStl();
    void OnSaveAsEpsWithTapering();
    void OnSaveAsEpsWithoutTapering();
    void OnClear();
    void OnOptions();

    void OnUpdatePlacement(CCmdUI* pCmdUI);
    void OnUpdateFirstStreamline(CCmdUI* pCmdUI);
    void OnUpdateOneStreamline(CCmdUI* pCmdUI);
    void OnUpdateNStreamlines(CCmdUI* pCmdUI);
    void OnUpdateResume(CCmdUI* pCmdUI);
    void OnUpdateSaveAsStl(CCmdUI* pCmdUI);
    void OnUpdateSaveAsEpsWithTapering(CCmdUI* pCmdUI);
    void OnUpdateSaveAsEpsWithoutTapering(CCmdUI* pCmdUI);
    void OnUpdateClear(CCmdUI* pCmdUI);
    void OnUpdateOptions(CCmdUI* pCmdUI);

    // Beyond the classic commands: the VTK file and the pictures, and the
    // even placement mode.
    void OnSaveAsVtk();
    void OnEvenPlacement();
    void OnUpdateSaveAsFigure(CCmdUI* pCmdUI);
    void OnUpdateEvenPlacement(CCmdUI* pCmdUI);

    // The frames of a time series: the next and the previous one.
    void OnNextFrame();
    void OnPreviousFrame();
    void OnUpdateNextFrame(CCmdUI* pCmdUI);
    void OnUpdatePreviousFrame(CCmdUI* pCmdUI);
    // Whether the open file is a series, its frames and the one shown.
    bool HasFrames() const { return m_frames != nullptr; }
    std::size_t FrameCount() const { return m_frames ? m_frames->count() : 0; }
    std::size_t FrameIndex() const { return m_frameIndex; }
    // The field of `path`, or frame 0 of the series it holds (`frames` then
    // set), or why not.
    struct OpenedField {
        corvane::formats::FieldReadResult read;
        std::unique_ptr<corvane::series::FrameSource> frames;
    };
    static OpenedField ReadFieldOrSeries(std::string const& path);

    // The desktop program has no fields for the reading options: a reader's
    // message names them as corvane-place takes them, where they can be given.
    static constexpr corvane::formats::ReadOptionNames reading_option_names = {"--format", "--u",     "--v",
                                                                               "--array",  "--index", "--frames"};

    std::unique_ptr<corvane::StreamlinePlacement> m_placement;
    std::unique_ptr<corvane::StreamlineIntegrator> m_integrator;
    std::unique_ptr<corvane::RegularGridField> m_field;
    // What the file says of its coordinates, for the axis labels of the saves.
    corvane::formats::FieldDescription m_fieldDescription;
    RangePosition m_streamlinesBegin{};
    RangePosition m_streamlinesEnd{};
    double m_domainWidth = 512.0;
    double m_domainHeight = 512.0;
    bool m_fieldLoaded = false;
    bool m_placementFinished = false;
    bool m_placementStarted = false;
    double m_separatingDistance = 12.0;
    double m_saturationRatio = 1.6;
    // Whether the user gave the ratio in the Options dialog: the even mode
    // runs at a ratio of its own unless one is given, even one equal to the
    // classic default. Once given, it stays given for the session.
    bool m_saturationRatioGiven = false;
    std::int32_t m_samplingStep = 1;
    double m_integrationStep = 1.0;
    std::int32_t m_vectorFrameSize = 16;
    std::vector<Arrow> m_arrows;
    double m_arrowSize = 0.0;
    // Used from the next Placement or First streamline on, like the
    // separating distance.
    bool m_evenPlacement = false;

private:
    // Shows frame `k` of the series, placed from the lines shown when there
    // are some; a frame that cannot be read or placed changes nothing.
    void GoToFrame(std::size_t k);
    // The frame pane of the status bar: the frame shown, or nothing.
    void ShowFrameStatus();
    // The parameters the next placement runs at (the Options dialog's and
    // the Even placement item's).
    corvane::run::PlacementParameters CurrentParameters() const;

    std::unique_ptr<corvane::series::FrameSource> m_frames;
    std::size_t m_frameIndex = 0;
    std::optional<double> m_frameTime;  // the frame's time where the file gives one (m_fieldDescription.time)
    corvane::series::CoherentSeries m_coherence;
    // Whether the placement shown was placed from the frame before by
    // m_coherence, whose lines' identities then carry on.
    bool m_placedFromFrames = false;

    void RefreshStreamlineRange();
    // One step of a started placement, without the status texts of a command.
    void PlaceOneStreamline();
    void SavePlacement(QString const& pattern, corvane::run::OutputFormat format);
    bool CanSave() const { return m_placementStarted || m_placementFinished; }
    // The engine in the mode of the Even placement item.
    std::unique_ptr<corvane::StreamlinePlacement> MakePlacement(bool firstStreamlineOnly) const;
    // "Placement...done", naming the mode of an even placement.
    void ShowPlacementDone();
};
