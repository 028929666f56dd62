# Sourced by the build scripts from the repository's top folder: ccache hashes the paths below the repository
# relative to it, and not the build folder's own path, so that a clone in any other folder on this machine (CI
# clones afresh) reuses what every other checkout compiled.
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=1
