"""The quality figures of a placement, as corvane-place --report gives them."""


class QualityReport:
    """How evenly a placement covers its domain, in domain units (the longer
    side measures 512) and in separating distances d:

    lines       streamlines of at least 2 points
    mean_len    their mean arc length
    short_frac  the fraction of them shorter than 2 d
    sp_med, sp_p5
                distance from each sample (every 1 unit of arc length) to the
                nearest sample of another line, / d: median, 5th percentile
    cov_max, cov_p99
                distance from each point of a 1-unit grid over the domain to
                the nearest sample, / d: maximum, 99th percentile
    dir_err     mean |sin| of the angle between each segment and the field
    self_close  the fraction of samples with a sample of the same line closer
                than 0.25 d and more than 3 d away along it
    density_energy
                root mean square difference of the lines' density, binned
                on 1-unit cells and blurred with a Gaussian of d / 2, from
                1 / d, relative to 1 / d, over the unmasked domain at least d
                inside: 0 is perfectly even
    loop_gap    the widest opening of a line that comes round to its own
                start, / d (0 when none does)

    ``str(report)`` is the text corvane-place --report prints; ``as_dict()``
    gives the figures by name.
    """

    __slots__ = ("lines", "mean_len", "short_frac", "sp_med", "sp_p5", "cov_max", "cov_p99", "dir_err",
                 "self_close", "density_energy", "loop_gap", "_text")

    def __init__(self, figures, text):
        for name in self.__slots__[:-1]:
            setattr(self, name, figures[name])
        self._text = text

    def as_dict(self):
        return {name: getattr(self, name) for name in self.__slots__[:-1]}

    def __str__(self):
        return self._text

    def __repr__(self):
        figures = ", ".join(f"{name}={value:.4g}" for name, value in self.as_dict().items())
        return f"QualityReport({figures})"
