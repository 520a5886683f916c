target_link_libraries(${bench_name} PRIVATE engine)
