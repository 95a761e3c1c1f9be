# Fails when an interface text has no finished English translation, or when the committed
# translation file is not what lupdate makes of today's sources (a text added, changed or
# removed since). Runs lupdate on a copy; the committed file is never touched.
#   cmake -DLUPDATE=… -DTS_FILE=… -DSOURCES_LIST=… -DWORK_DIR=… -DOPTIONS="…" -P this
file(MAKE_DIRECTORY ${WORK_DIR})
get_filename_component(name ${TS_FILE} NAME)
set(copy ${WORK_DIR}/${name})
file(COPY_FILE ${TS_FILE} ${copy})
separate_arguments(options UNIX_COMMAND "${OPTIONS}")
execute_process(COMMAND ${LUPDATE} -silent ${options} @${SOURCES_LIST} -ts ${copy}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${result}): ${errors}")
endif()

file(READ ${copy} updated)
string(REGEX MATCHALL "<source>[^<]*</source>[^<]*(<comment>[^<]*</comment>[^<]*)?<translation type=\"unfinished\"[^<]*</translation>" unfinished "${updated}")
list(LENGTH unfinished count)
if(count GREATER 0)
    string(REPLACE ";" "\n" listing "${unfinished}")
    message(FATAL_ERROR "${count} interface text(s) without an English translation "
        "(add them to ${TS_FILE}: build the target ledsign_i18n_lupdate, then translate):\n${listing}")
endif()

file(READ ${TS_FILE} committed)
if(NOT committed STREQUAL updated)
    message(FATAL_ERROR "${TS_FILE} is not up to date with the sources: build the target "
        "ledsign_i18n_lupdate and commit the file (lupdate's result is in ${copy})")
endif()
message(STATUS "every interface text has its English translation")
