# Runs vornex --check on the demo disc (cmake -DVORNEX=... -DDATA=... -DREPORT=... -P this):
# the report goes to REPORT, and a disc that does not check clean fails with the report shown.
execute_process(COMMAND ${VORNEX} --check --data ${DATA}
    OUTPUT_VARIABLE report ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "The demo disc does not check clean (status ${status}):\n${report}${log}")
endif()
file(WRITE ${REPORT} "${report}")
