// One call of HttpGetText, HttpGetStream or HttpPostForm: the request, the
// redirects it follows (counted within this call), and the judging of the
// final answer, whose body goes to the caller's sink.
#pragma once

#include <string>

#include "common/http/AnswerBody.h"
#include "common/http/BodySource.h"
#include "common/http/ClientState.h"
#include "common/http/RequestHead.h"

namespace zsr::http {

// Where the final body goes; emptied back to where it began when an answer
// turns out not to be the final one.
class ResultSink : public BodySink {
public:
    virtual void Restart() = 0;
};

// `form` is the body of a POST, null for a GET.
void RunRequest(ClientState& state, Method method, const std::string& url, BodySource* form, ResultSink& sink);

}  // namespace zsr::http
