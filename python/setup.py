"""Builds corvane._corvane with the project's own CMake build, as pybind11's
cmake_example does: the module's target in python/CMakeLists.txt, with the
flags every build of corvane uses (the placement must give the same
streamlines as corvane-place) and the Debian libraries the readers and the
figures link. The version is the project's, from ../VERSION."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = Path(__file__).resolve().parent
root = here.parent


class CMakeExtension(Extension):
    """A module that CMake builds: setuptools compiles no source of it."""

    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        module_dir = Path(self.get_ext_fullpath(ext.name)).resolve().parent
        build_dir = Path(self.build_temp).resolve() / "cmake"
        build_dir.mkdir(parents=True, exist_ok=True)
        configure = [
            "cmake", "-S", str(root), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DCORVANE_BUILD_PYTHON=ON", "-DCORVANE_BUILD_GUI=OFF",
            "-DCORVANE_BUILD_TESTS=OFF", "-DCORVANE_BUILD_BENCH=OFF",
            # The interpreter pip runs, whose headers and suffix the module needs.
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-DCORVANE_PYTHON_MODULE_DIR={module_dir}",
        ]
        if shutil.which("ninja") and not (build_dir / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CORVANE_BUILD_JOBS", "8")
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "_corvane", "-j", jobs], check=True)


setup(
    version=(root / "VERSION").read_text().strip(),
    packages=["corvane"],
    ext_modules=[CMakeExtension("corvane._corvane")],
    cmdclass={"build_ext": CMakeBuild},
)
