package com.qv.core;

/** The Java side's answer to one bridge tag: message in, reply out. */
@FunctionalInterface
public interface TagHandler {
    String handle(String message) throws Exception;
}
