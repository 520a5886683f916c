target_link_libraries(${bench_name} PRIVATE fortara_game gameserver android_log)
