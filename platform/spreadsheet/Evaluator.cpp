#include "platform/spreadsheet/Evaluator.h"

#include "platform/spreadsheet/Functions.h"
#include "platform/spreadsheet/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <strings.h>

namespace platform::ss {

double RoundHalfAway(double x, int digits) {
    if (!std::isfinite(x))
        return x;
    double p = std::pow(10.0, digits);
    // Away from a half (by far more than 15 significant digits can move it), taking the noise off first cannot
    // change which way the number rounds.
    const double raw = x * p;
    if (std::fabs(raw) < 1e15) {
        const double half = std::fabs(raw - std::trunc(raw)) - 0.5;
        if (std::fabs(half) > 1e-13 * std::fabs(raw) + 1e-300)
            return std::round(raw) / p;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", x * p);
    double scaled = std::strtod(buf, nullptr);
    return std::round(scaled) / p;
}

std::optional<ErrorCode> Evaluator::ToNumber(const Value& v, double& out) {
    switch (v.type()) {
    case Value::Type::Empty: out = 0; return std::nullopt;
    case Value::Type::Number: out = v.number(); return std::nullopt;
    case Value::Type::Bool: out = v.boolean() ? 1 : 0; return std::nullopt;
    case Value::Type::Error: return v.error();
    case Value::Type::Text:
        if (auto d = ParseNumberText(v.text())) {
            out = *d;
            return std::nullopt;
        }
        return ErrorCode::Value;
    }
    return ErrorCode::Value;
}

std::optional<ErrorCode> Evaluator::ToBool(const Value& v, bool& out) {
    switch (v.type()) {
    case Value::Type::Empty: out = false; return std::nullopt;
    case Value::Type::Number: out = v.number() != 0; return std::nullopt;
    case Value::Type::Bool: out = v.boolean(); return std::nullopt;
    case Value::Type::Error: return v.error();
    case Value::Type::Text:
        if (strcasecmp(v.text().c_str(), "TRUE") == 0) {
            out = true;
            return std::nullopt;
        }
        if (strcasecmp(v.text().c_str(), "FALSE") == 0) {
            out = false;
            return std::nullopt;
        }
        return ErrorCode::Value;
    }
    return ErrorCode::Value;
}

std::string Evaluator::ToText(const Value& v) {
    switch (v.type()) {
    case Value::Type::Empty: return {};
    case Value::Type::Number: return GeneralNumber(v.number());
    case Value::Type::Text: return v.text();
    case Value::Type::Bool: return v.boolean() ? "TRUE" : "FALSE";
    case Value::Type::Error: return ErrorText(v.error());
    }
    return {};
}

int CompareValues(const Value& a, const Value& b) {
    auto rank = [](const Value& v) {
        switch (v.type()) {
        case Value::Type::Number: return 0;
        case Value::Type::Text: return 1;
        case Value::Type::Bool: return 2;
        default: return 3;
        }
    };
    Value x = a, y = b;
    // An empty cell compares as 0 against numbers, as "" against texts and as FALSE against logicals.
    if (x.IsEmpty())
        x = y.IsText() ? Value::Text("") : y.IsBool() ? Value::Bool(false) : Value::Number(0);
    if (y.IsEmpty())
        y = x.IsText() ? Value::Text("") : x.IsBool() ? Value::Bool(false) : Value::Number(0);
    int rx = rank(x), ry = rank(y);
    if (rx != ry)
        return rx < ry ? -1 : 1;
    if (x.IsNumber())
        return x.number() < y.number() ? -1 : x.number() > y.number() ? 1 : 0;
    if (x.IsText()) {
        int c = strcasecmp(x.text().c_str(), y.text().c_str());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (x.IsBool())
        return int(x.boolean()) - int(y.boolean());
    return 0;
}

Value Evaluator::Evaluate(const Node& root) {
    Value v = Scalar(root);
    if (v.IsNumber() && !std::isfinite(v.number()))
        return Value::Error(ErrorCode::Num);
    return v;
}

Value Evaluator::ScalarOf(const Operand& op) {
    if (!op.isRef)
        return op.value;
    if (op.sheet < 0)
        return Value::Error(ErrorCode::Ref);
    if (op.range.IsSingle())
        return ctx_.CellValue(op.sheet, op.range.r1, op.range.c1);
    return Value::Error(ErrorCode::Value);
}

Value Evaluator::Scalar(const Node& node) {
    // The common nodes straight to their value, without the operand Eval wraps it in.
    switch (node.kind) {
    case Node::Kind::Ref:
        if (node.text.empty() && node.ref.IsSingle())
            return ctx_.CellValue(sheet_, node.ref.r1 + (node.absRow1 ? 0 : rows_), node.ref.c1);
        break;
    case Node::Kind::Number: return Value::Number(node.number);
    case Node::Kind::Text: return Value::Text(node.text);
    case Node::Kind::Bool: return Value::Bool(node.flag);
    case Node::Kind::Paren: return Scalar(*node.kids[0]);
    case Node::Kind::Binary: return Binary(node);
    case Node::Kind::Func: return CallFunction(node);
    default: break;
    }
    return ScalarOf(Eval(node));
}

void Evaluator::ForEachValue(const Operand& op, const std::function<void(const Value&, bool)>& fn) {
    if (!op.isRef) {
        fn(op.value, true);
        return;
    }
    if (op.sheet < 0) {
        fn(Value::Error(ErrorCode::Ref), true);
        return;
    }
    if (op.range.IsSingle()) {
        const Value v = ctx_.CellValue(op.sheet, op.range.r1, op.range.c1);
        if (!v.IsEmpty())
            fn(v, false);
        return;
    }
    ctx_.ForEachCell(op.sheet, op.range, [&](int, int, const Value& v) { fn(v, false); });
}

Operand Evaluator::Eval(const Node& n) {
    Operand out;
    switch (n.kind) {
    case Node::Kind::Number: out.value = Value::Number(n.number); break;
    case Node::Kind::Text: out.value = Value::Text(n.text); break;
    case Node::Kind::Bool: out.value = Value::Bool(n.flag); break;
    case Node::Kind::Error: out.value = Value::Error(n.error); break;
    case Node::Kind::Missing: out.value = Value(); break;
    case Node::Kind::Paren: return Eval(*n.kids[0]);
    case Node::Kind::Ref:
        out.isRef = true;
        out.sheet = n.text.empty() ? sheet_ : ctx_.SheetIndex(n.text);
        out.range = RangeOf(n);
        break;
    case Node::Kind::Name: {
        int sheet = 0;
        RangeRef range;
        if (ctx_.ResolveName(n.text, sheet, range)) {
            out.isRef = true;
            out.sheet = sheet;
            out.range = range;
        } else {
            out.value = Value::Error(ErrorCode::Name);
        }
        break;
    }
    case Node::Kind::Unary: {
        Value v = Scalar(*n.kids[0]);
        double d = 0;
        if (auto e = ToNumber(v, d))
            out.value = Value::Error(*e);
        else
            out.value = Value::Number(n.op == '-' ? -d : d);
        break;
    }
    case Node::Kind::Percent: {
        Value v = Scalar(*n.kids[0]);
        double d = 0;
        if (auto e = ToNumber(v, d))
            out.value = Value::Error(*e);
        else
            out.value = Value::Number(d / 100);
        break;
    }
    case Node::Kind::Binary: out.value = Binary(n); break;
    case Node::Kind::Func: out.value = CallFunction(n); break;
    }
    return out;
}

Value Evaluator::JoinTexts(const std::vector<std::string>& parts) {
    size_t length = 0;
    for (const std::string& part : parts)
        length += part.size();
    if (length > kMaxTextLength) {
        textCapped_ = true;
        return Value::Error(ErrorCode::Value);
    }
    std::string joined;
    joined.reserve(length);
    for (const std::string& part : parts)
        joined += part;
    return Value::Text(std::move(joined));
}

Value Evaluator::Binary(const Node& n) {
    Value a = Scalar(*n.kids[0]);
    Value b = Scalar(*n.kids[1]);
    if (a.IsError())
        return a;
    if (b.IsError())
        return b;
    switch (n.op) {
    case '&': return JoinTexts({ToText(a), ToText(b)});
    case '=': return Value::Bool(CompareValues(a, b) == 0);
    case 'n': return Value::Bool(CompareValues(a, b) != 0);
    case '<': return Value::Bool(CompareValues(a, b) < 0);
    case '>': return Value::Bool(CompareValues(a, b) > 0);
    case 'l': return Value::Bool(CompareValues(a, b) <= 0);
    case 'g': return Value::Bool(CompareValues(a, b) >= 0);
    default: break;
    }
    double x = 0, y = 0;
    if (auto e = ToNumber(a, x))
        return Value::Error(*e);
    if (auto e = ToNumber(b, y))
        return Value::Error(*e);
    double r = 0;
    switch (n.op) {
    case '+': r = x + y; break;
    case '-': r = x - y; break;
    case '*': r = x * y; break;
    case '/':
        if (y == 0)
            return Value::Error(ErrorCode::Div0);
        r = x / y;
        break;
    case '^':
        if (x == 0 && y < 0)
            return Value::Error(ErrorCode::Div0);
        r = std::pow(x, y);
        break;
    default: return Value::Error(ErrorCode::Value);
    }
    if (!std::isfinite(r))
        return Value::Error(ErrorCode::Num);
    return Value::Number(r);
}

Value Evaluator::CallFunction(const Node& n) {
    if (!n.function)
        n.function = FindFunction(n.text);
    const FunctionImpl* fn = n.function;
    if (!fn)
        return Value::Error(ErrorCode::Name);
    int count = static_cast<int>(n.kids.size());
    if (count < fn->minArgs || (fn->maxArgs >= 0 && count > fn->maxArgs))
        return Value::Error(ErrorCode::Value);
    const Node* outer = call_;
    call_ = &n;
    Value result = fn->call(*this, n.kids);
    call_ = outer;
    return result;
}

} // namespace platform::ss
