"""Builds corvane._corvane from the sources of the core, the readers, the
figures and the binding, with the flags of the CMake build (C++20, -O2, no fused
multiply-adds: the placement must give the same streamlines as
corvane-place), linked to the Debian libraries the readers use."""

import subprocess
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

here = Path(__file__).resolve().parent
root = here.parent
core_folders = ["field", "geometry", "triangulation", "placement", "export", "formats", "render"]
# pkg-config names of the libraries the readers and the figures link.
libraries = ["zlib", "pugixml", "netcdf", "cairo", "cairo-pdf", "cairo-png", "libpng"]


def pkg_config(option):
    return subprocess.run(["pkg-config", option, *libraries], check=True, capture_output=True,
                          text=True).stdout.split()


# setuptools takes only paths relative to this folder; the core's objects
# then land in build/<folder>/, still inside setuptools' build folder.
sources = sorted(str(p.relative_to(here)) for p in (here / "src").glob("*.cpp"))
for folder in core_folders:
    sources += sorted("../" + str(p.relative_to(root)) for p in (root / folder).glob("*.cpp"))
# corvane-place's outputs, their options and their coordinates, for
# Placement.save, with the argument checks the coordinates' file calls.
sources += ["../cli/figure_outputs.cpp", "../cli/field_input.cpp", "../cli/place_arguments.cpp"]
# setuptools rebuilds the module when a source is newer than it; the headers
# and this file (its list of sources and flags) count too, or a change to
# them would leave an old module in place.
depends = sorted(str(p) for folder in [*core_folders, "cli", "python/src"] for p in (root / folder).glob("*.h"))
depends.append(str(here / "setup.py"))
depends.append(str(root / "formats" / "netcdf4_reader" / "main.cpp"))

ParallelCompile("CORVANE_BUILD_JOBS", default=8).install()

# NetCDF-4 files are read by a program of its own, in a child process
# (formats/netcdf4_process.h); the module looks for it in its own folder.
reader_main = "../formats/netcdf4_reader/main.cpp"
reader_folders = ["field", "geometry", "triangulation", "placement", "export", "formats"]
reader_sources = sorted("../" + str(p.relative_to(root)) for folder in reader_folders
                        for p in (root / folder).glob("*.cpp"))


class build_ext_and_reader(build_ext):
    """Builds the module, then links the NetCDF-4 reader program beside it
    from the module's own objects of the core and the readers."""

    def run(self):
        super().run()
        extension = self.extensions[0]
        main = self.compiler.compile([reader_main], output_dir=self.build_temp, macros=extension.define_macros,
                                     include_dirs=extension.include_dirs,
                                     extra_postargs=["-std=c++20", *extension.extra_compile_args])
        objects = self.compiler.object_filenames(reader_sources, output_dir=self.build_temp)
        folder = Path(self.get_ext_fullpath(extension.name)).parent
        self.compiler.link_executable(main + objects, "corvane-netcdf4-reader", output_dir=str(folder),
                                      extra_postargs=extension.extra_link_args, target_lang="c++")

setup(
    packages=["corvane"],
    ext_modules=[
        Pybind11Extension(
            "corvane._corvane",
            sources,
            depends=depends,
            include_dirs=[str(root)],
            cxx_std=20,
            define_macros=[("CORVANE_VERSION", '"1.0.0"'), ("NDEBUG", None)],
            extra_compile_args=["-O2", "-ffp-contract=off", *pkg_config("--cflags")],
            extra_link_args=pkg_config("--libs"),
        )
    ],
    cmdclass={"build_ext": build_ext_and_reader},
)
