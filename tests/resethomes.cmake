# Gives every test an empty home again: a run of the suite starts as on a
# fresh clone, whatever the run before it left there (Qt's dialog history,
# settings, files).
#   cmake -DROOT=<folder> -DNAMES=<name,name,...> -P resethomes.cmake
file(REMOVE_RECURSE ${ROOT})
string(REPLACE "," ";" names "${NAMES}")
foreach(name IN LISTS names)
  file(MAKE_DIRECTORY ${ROOT}/${name}/.config ${ROOT}/${name}/.cache ${ROOT}/${name}/.local/share)
endforeach()
