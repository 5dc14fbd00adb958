# Writes a program's manual page from its --help and --version, gzipped as
# Debian installs them:
#   cmake -DPROGRAM=<path> -DSUMMARY=<one line> -DHELP=<help option> -DOUT=<name.1.gz> -P manpage.cmake
# The program is run by its name from PATH, so that its usage line names it
# as a user types it. HELP is "--lang en --help" for the window's programs,
# which answer in the system's language otherwise.
get_filename_component(name ${OUT} NAME_WE)
get_filename_component(folder ${OUT} DIRECTORY)
get_filename_component(program_dir ${PROGRAM} DIRECTORY)
get_filename_component(program ${PROGRAM} NAME)
set(page ${folder}/${name}.1)
file(MAKE_DIRECTORY ${folder})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "PATH=${program_dir}:$ENV{PATH}"
          help2man --no-info --locale=C.UTF-8 --section=1 --name=${SUMMARY} --help-option=${HELP} --output=${page} ${program}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man could not write the page of ${PROGRAM}")
endif()
# -n: no name or time in the archive, so that a build is the same each time.
execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${page}")
endif()
