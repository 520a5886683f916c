target_link_libraries(${bench_name} PRIVATE qvkit android_jvm)
