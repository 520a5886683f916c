target_link_libraries(${bench_name} PRIVATE fortara_game android_jvm)
